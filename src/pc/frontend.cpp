/*
 * Holds the plugged-in front end as an unowned pointer, so the object must outlive its use here.
 */
#include "pc/frontend.h"

#include <cassert>

#include "pc/console.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"

namespace pc {
namespace {
FrontEnd* current = nullptr;
}

void SetFrontEnd(FrontEnd* frontEnd) {
  current = frontEnd;
}

FrontEnd& CurrentFrontEnd() {
  assert(current != nullptr);
  return *current;
}

MouseSample MouseDriverAnswer() {
  const MouseDriverState& driver = MouseDriver();
  // The driver keeps a position of its own, so hasPosition is true.
  return MouseSample{driver.buttons, true, driver.x, driver.y};
}

void HaltFromFrontEnd(int exitCode) {
  HaltProgram(exitCode);
}

}  // namespace pc
