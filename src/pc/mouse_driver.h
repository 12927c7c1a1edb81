// An emulated Microsoft-compatible mouse driver behind interrupt 33h.
#pragma once

#include <cstdint>

#include "pc/frontend.h"
#include "pc/interrupts.h"

namespace pc {

constexpr uint8_t kMouseInterrupt = 0x33;
constexpr uint16_t kMouseDriverSegment = 0xC800;
constexpr uint16_t kMouseDriverOffset = 0x0010;

// Where the hook of a driver whose reset fails only from a later reset on
// sits, chained in front of the driver the way a resident program hooks an
// interrupt.
constexpr FarPtr kResetHookEntry{0xCA00, 0x0010};

// Makes the driver resident and points vector 33h at it. resetAnswer is what
// function 0 returns in AX: FFFFh for a working driver.
void InstallMouseDriver(uint16_t resetAnswer = 0xFFFF);
void InstallNoMouseDriver(NoMouseDriver how);
// The driver a front end chose (FrontEnd::StartGraphicsSystem): none, a
// working one with its reset's answer, or a working one behind a hook that
// changes the reset's answer from the chosen reset on.
void InstallChosenMouseDriver(const MouseDriverChoice& choice);

// What the driver keeps, for tests and front ends.
struct MouseDriverState {
  bool installed = false;
  uint16_t resetAnswer = 0xFFFF;
  int resets = 0;
  int x = 0;
  int y = 0;
  int minX = 0;
  int maxX = 639;
  int minY = 0;
  int maxY = 199;
  bool cursorVisible = false;
  int16_t hotX = 0;
  int16_t hotY = 0;
  uint16_t screenMask[16] = {};
  uint16_t cursorMask[16] = {};
  uint16_t mickeysX = 8;
  uint16_t mickeysY = 16;
  uint16_t buttons = 0;
};
const MouseDriverState& MouseDriver();

// Like real drivers, it follows a change of video mode: the range becomes the
// new screen and the position its centre.
void MouseDriverVideoModeChanged(int width, int height);

void ResetMouseDriver();

}  // namespace pc
