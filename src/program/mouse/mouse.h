// The mouse module: a thin layer over the interrupt 33h mouse driver.
#pragma once

#include <cstdint>

#include "pc/interrupts.h"

// The 68-byte record that function 9 reads: hot spot, then the AND mask and
// the XOR mask, one word a row, bit 15 the leftmost pixel.
struct CursorShape {
  int16_t HotX;
  int16_t HotY;
  uint16_t ScreenMask[16];
  uint16_t CursorMask[16];
};
static_assert(sizeof(CursorShape) == 68);

extern const CursorShape ArrowCursor;

extern pc::Registers MouseRegs;
extern uint16_t MouseAX;
extern uint16_t MouseBX;
extern uint16_t MouseCX;
extern uint16_t MouseDX;

bool MouseInstalled();
void CallMouse(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx);
bool ResetMouse();
void ReadMouse(uint16_t& buttons, int16_t& x, int16_t& y);
void SetMouseCursor(CursorShape shape);
void SetMickeyRatio(int16_t horizontal, int16_t vertical);
void MouseModuleInit();

void ResetMouseState();
