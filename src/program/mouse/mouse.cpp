/*
 * Talks to the mouse driver through interrupt 0x33. A request puts its number in MouseAX and its
 * arguments in the other shared words; CallMouse copies them into MouseRegs, raises the interrupt
 * and copies the answers back, so the four words hold the last call's results. MouseModuleInit has
 * to run first, since only ResetMouse checks for a driver before calling it.
 */
#include "program/mouse/mouse.h"

#include "pc/console.h"
#include "pc/memory.h"

// clang-format off
const CursorShape ArrowCursor = {
  -1, -1,
  // ScreenMask (AND)
  {0x9FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F, 0x803F,
   0x801F, 0x800F, 0x80FF, 0x887F, 0x987F, 0xFC3F, 0xFC3F, 0xFEFF},
  // CursorMask (XOR)
  {0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00, 0x3F00, 0x3F80,
   0x3FC0, 0x3FE0, 0x3E00, 0x2300, 0x0300, 0x0180, 0x0180, 0x0000},
};
// clang-format on

pc::Registers MouseRegs;
uint16_t MouseAX;
uint16_t MouseBX;
uint16_t MouseCX;
uint16_t MouseDX;

namespace {
constexpr uint16_t kDriverPresent = 0xFFFF;
// A vector takes four bytes, so number 0x33 starts at 0x33 * 4 = 0xCC: offset first, segment in
// the next word.
constexpr uint16_t kIvtMouseOffset = 0x00CC;
constexpr uint16_t kIvtMouseSegment = 0x00CE;
}  // namespace

bool MouseInstalled() {
  const uint16_t segment = pc::PeekW(0x0000, kIvtMouseSegment);
  const uint16_t offset = pc::PeekW(0x0000, kIvtMouseOffset);
  if (segment == 0) return false;
  if (offset == 0) return false;
  // A vector that points at a bare IRET returns at once, so no driver answers there.
  if (pc::PeekB(segment, offset) == pc::kIretOpcode) return false;
  return true;
}

void CallMouse(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx) {
  MouseRegs.ax = ax;
  MouseRegs.bx = bx;
  MouseRegs.cx = cx;
  MouseRegs.dx = dx;
  pc::Intr(0x33, MouseRegs);
  ax = MouseRegs.ax;
  bx = MouseRegs.bx;
  cx = MouseRegs.cx;
  dx = MouseRegs.dx;
}

bool ResetMouse() {
  if (!MouseInstalled()) return false;
  MouseAX = 0;
  CallMouse(MouseAX, MouseBX, MouseCX, MouseDX);
  // MouseAX went in as 0, so a handler that leaves AX alone counts as no driver.
  return MouseAX == kDriverPresent;
}

void ReadMouse(uint16_t& buttons, int16_t& x, int16_t& y) {
  MouseAX = 3;
  CallMouse(MouseAX, MouseBX, MouseCX, MouseDX);
  buttons = MouseBX;
  x = static_cast<int16_t>(MouseCX);
  y = static_cast<int16_t>(MouseDX);
}

// The driver reads the masks from memory through ES:DX, so the copy lives on
// the program's stack for the duration of the call.
void SetMouseCursor(CursorShape shape) {
  pc::ScopedStackBlock copy(sizeof(CursorShape));
  const pc::FarPtr at = copy.Address();
  pc::PokeW(at.segment, at.offset, static_cast<uint16_t>(shape.HotX));
  pc::PokeW(at.segment, static_cast<uint16_t>(at.offset + 2), static_cast<uint16_t>(shape.HotY));
  for (int row = 0; row < 16; ++row) {
    pc::PokeW(at.segment, static_cast<uint16_t>(at.offset + 4 + 2 * row), shape.ScreenMask[row]);
    // The 16 words of ScreenMask fill bytes 4 to 35, which puts CursorMask directly behind them at
    // 36.
    pc::PokeW(at.segment, static_cast<uint16_t>(at.offset + 36 + 2 * row), shape.CursorMask[row]);
  }
  MouseAX = 9;
  MouseBX = static_cast<uint16_t>(shape.HotX);
  MouseCX = static_cast<uint16_t>(shape.HotY);
  MouseDX = static_cast<uint16_t>(at.offset + 4);  // the copy's ScreenMask
  // CallMouse does not load ES, so it is set in MouseRegs before the call.
  MouseRegs.es = at.segment;
  CallMouse(MouseAX, MouseBX, MouseCX, MouseDX);
}

void SetMickeyRatio(int16_t horizontal, int16_t vertical) {
  MouseAX = 15;
  MouseCX = static_cast<uint16_t>(horizontal);
  MouseDX = static_cast<uint16_t>(vertical);
  CallMouse(MouseAX, MouseBX, MouseCX, MouseDX);
}

void MouseModuleInit() {
  if (!ResetMouse()) {
    pc::Write("Maustreiber nicht geladen!!!");
    pc::ReadLn();
    // A missing driver is a failure: the run ends with exit status 1.
    pc::HaltProgram(1);
  }
  // Shape and ratio follow the reset, which puts both back to the driver's defaults.
  SetMouseCursor(ArrowCursor);
  SetMickeyRatio(8, 8);
}

void ResetMouseState() {
  MouseRegs = pc::Registers{};
  MouseAX = MouseBX = MouseCX = MouseDX = 0;
}
