// The page's input, as plain values: the pointer's buttons, which keys count
// as key presses, and a record of what the mouse driver was given, written as
// a mouse script that zentorix-capture plays back the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/frontend.h"

namespace web_front {

// A pointer event's kind (PointerEvent.pointerType); the numbers are the
// page's (page.js).
enum class PointerKind { kMouse = 0, kPen = 1, kTouch = 2 };

// The driver's button bits for a pointer event's `buttons`: the browser's
// primary, secondary and auxiliary bits are already left, right and middle
// (bits 0, 1, 2); the back and forward buttons above them are not the
// driver's. A pen's tip is its primary button and its barrel button the
// secondary, so it works as a mouse. A finger on a touch screen steers the
// position with no button held: a touch would otherwise press the left
// button, and the left button turns the scene.
uint16_t DriverButtonsFor(uint32_t domButtons, PointerKind kind);

// Keys (by KeyboardEvent.key) that on a PC put nothing in the keyboard
// buffer: Shift, Ctrl, Alt, AltGr, the system keys, the lock keys and Fn.
// Pressing one alone is no key press.
bool IsModifierKeyName(std::string_view key);

// What the mouse driver was given at each position read, as a mouse script:
// one line "read buttons x y" where the sample changes. Reads before the
// first position give no position and no button, as a script's do.
class InputRecorder {
 public:
  void Clear();
  void Record(const pc::MouseSample& sample);
  const std::string& Script() const { return script_; }
  uint64_t Reads() const { return reads_; }

 private:
  std::string script_;
  uint64_t reads_ = 0;
  bool any_ = false;
  pc::MouseSample last_;
};

}  // namespace web_front
