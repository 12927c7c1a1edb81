#include "pc/mouse_driver.h"

#include <algorithm>
#include <iterator>

#include "pc/frontend.h"
#include "pc/machine.h"
#include "pc/memory.h"

namespace pc {
namespace {

MouseDriverState driver;
int screenWidth = 640;  // the current video mode's screen, in driver coordinates
int screenHeight = 200;

constexpr FarPtr kDriverEntry{kMouseDriverSegment, kMouseDriverOffset};
// Where the vector points in the 'no driver' cases. The null-segment and
// null-offset ones point at code that would even answer, so that only the
// address itself can rule them out.
constexpr FarPtr kOffsetZeroTarget{0xC900, 0x0000};
constexpr FarPtr kSegmentZeroTarget{0x0000, 0x0500};
constexpr FarPtr kIretTarget{kBiosSegment, kBiosIretOffset};

// The driver's own cursor, which function 0 puts back: a small upright arrow
// with its hot spot at the tip. X is black (AND 0, XOR 0), o white (AND 0,
// XOR 1), the rest shows the screen through (AND 1, XOR 0).
//   row  0  X           row  6  XoooooX
//   row  1  XX          row  7  XooXXXXX
//   row  2  XoX         row  8  XoX
//   row  3  XooX        row  9  XX
//   row  4  XoooX       row 10  X
//   row  5  XooooX
// clang-format off
constexpr uint16_t kDefaultScreenMask[16] = {
  0x7FFF, 0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF,
  0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
};
constexpr uint16_t kDefaultCursorMask[16] = {
  0x0000, 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x6000,
  0x4000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
};
// clang-format on

void CentreOnScreen() {
  driver.minX = 0;
  driver.maxX = screenWidth - 1;
  driver.minY = 0;
  driver.maxY = screenHeight - 1;
  driver.x = screenWidth / 2;
  driver.y = screenHeight / 2;
}

// What a freshly loaded driver has, and what function 0 puts back: position,
// range, hidden cursor, the driver's own cursor shape and the mickey ratio.
void RestoreDefaults() {
  CentreOnScreen();
  driver.cursorVisible = false;
  driver.hotX = 0;
  driver.hotY = 0;
  std::copy(std::begin(kDefaultScreenMask), std::end(kDefaultScreenMask), driver.screenMask);
  std::copy(std::begin(kDefaultCursorMask), std::end(kDefaultCursorMask), driver.cursorMask);
  driver.mickeysX = 8;
  driver.mickeysY = 16;
  driver.buttons = 0;
}

// Function 0: back to the defaults, and report presence and button count.
void ResetDriver(Registers& r) {
  ++driver.resets;
  RestoreDefaults();
  r.ax = driver.resetAnswer;
  r.bx = 3;
}

// Function 3: buttons and position from the input source, clamped to the range.
void GetPositionAndButtons(Registers& r) {
  const MouseSample sample = CurrentFrontEnd().SampleMouse();
  if (sample.hasPosition) {
    driver.x = sample.x;
    driver.y = sample.y;
  }
  driver.x = std::clamp(driver.x, driver.minX, driver.maxX);
  driver.y = std::clamp(driver.y, driver.minY, driver.maxY);
  driver.buttons = sample.buttons & 0x07;
  r.bx = driver.buttons;
  r.cx = static_cast<uint16_t>(driver.x);
  r.dx = static_cast<uint16_t>(driver.y);
}

// Function 9: hot spot in BX, CX; 16 AND-mask words then 16 XOR-mask words at ES:DX.
void DefineGraphicsCursor(const Registers& r) {
  driver.hotX = static_cast<int16_t>(r.bx);
  driver.hotY = static_cast<int16_t>(r.cx);
  for (int row = 0; row < 16; ++row) {
    driver.screenMask[row] = PeekW(r.es, static_cast<uint16_t>(r.dx + 2 * row));
    driver.cursorMask[row] = PeekW(r.es, static_cast<uint16_t>(r.dx + 32 + 2 * row));
  }
}

// Function 15: mickeys per 8 pixels, horizontal in CX, vertical in DX.
void DefineMickeyRatio(const Registers& r) {
  driver.mickeysX = r.cx;
  driver.mickeysY = r.dx;
}

void MouseInterrupt(Registers& r) {
  switch (r.ax) {
    case 0x0000: ResetDriver(r); break;
    case 0x0003: GetPositionAndButtons(r); break;
    case 0x0009: DefineGraphicsCursor(r); break;
    case 0x000F: DefineMickeyRatio(r); break;
    default: break;  // functions this driver does not offer leave the registers alone
  }
}

}  // namespace

void InstallMouseDriver(uint16_t resetAnswer) {
  driver = MouseDriverState{};
  driver.installed = true;
  driver.resetAnswer = resetAnswer;
  RestoreDefaults();
  InstallResidentCode(kDriverEntry, MouseInterrupt);
  SetVector(kMouseInterrupt, kDriverEntry);
}

void InstallNoMouseDriver(NoMouseDriver how) {
  driver = MouseDriverState{};
  switch (how) {
    case NoMouseDriver::kSegmentZero:
      InstallResidentCode(kSegmentZeroTarget, MouseInterrupt);
      SetVector(kMouseInterrupt, kSegmentZeroTarget);
      break;
    case NoMouseDriver::kOffsetZero:
      InstallResidentCode(kOffsetZeroTarget, MouseInterrupt);
      SetVector(kMouseInterrupt, kOffsetZeroTarget);
      break;
    case NoMouseDriver::kIret: SetVector(kMouseInterrupt, kIretTarget); break;
  }
}

// The hook changes the reset's answer from the chosen reset on, so that a
// later reset can fail where an earlier passed.
void InstallChosenMouseDriver(const MouseDriverChoice& choice) {
  if (!choice.installed) {
    InstallNoMouseDriver(choice.absent);
    return;
  }
  if (choice.resetAnswerFrom <= 1) {
    InstallMouseDriver(choice.resetAnswer);
    return;
  }
  InstallMouseDriver(0xFFFF);
  const FarPtr next = GetVector(kMouseInterrupt);
  InstallResidentCode(kResetHookEntry,
                      [choice, next, resets = uint32_t{0}](Registers& regs) mutable {
                        const bool reset = regs.ax == 0x0000;
                        SetVector(kMouseInterrupt, next);  // on to the driver, as a far call would
                        Intr(kMouseInterrupt, regs);
                        SetVector(kMouseInterrupt, kResetHookEntry);
                        if (reset && ++resets >= choice.resetAnswerFrom)
                          regs.ax = choice.resetAnswer;
                      });
  SetVector(kMouseInterrupt, kResetHookEntry);
}

const MouseDriverState& MouseDriver() {
  return driver;
}

void MouseDriverVideoModeChanged(int width, int height) {
  screenWidth = width;
  screenHeight = height;
  if (driver.installed) {
    CentreOnScreen();
    driver.cursorVisible = false;
  }
}

void ResetMouseDriver() {
  driver = MouseDriverState{};
  screenWidth = 640;
  screenHeight = 200;
}

}  // namespace pc
