// The host's mouse buttons and keys as the PC's.
#pragma once

#include <cstdint>

namespace frontend {

// Host mouse buttons to the driver's bits: left 0, right 1, middle 2.
uint16_t DriverButtons(bool left, bool right, bool middle);

// Keys by their USB HID usage number, which is also the host's key code.
namespace hid_key {
constexpr int kCapsLock = 57;
constexpr int kScrollLock = 71;
constexpr int kNumLock = 83;
constexpr int kLeftCtrl = 224;
constexpr int kLeftShift = 225;
constexpr int kLeftAlt = 226;
constexpr int kLeftGui = 227;
constexpr int kRightCtrl = 228;
constexpr int kRightShift = 229;
constexpr int kRightAlt = 230;  // AltGr on most layouts
constexpr int kRightGui = 231;
constexpr int kModeSwitch = 257;  // AltGr where the layout names it Mode_switch; past HID's range
}  // namespace hid_key

// Keys that on a PC put nothing in the keyboard buffer: Shift, Ctrl, Alt,
// AltGr, Super and the lock keys. Pressing one alone is no key press.
bool IsModifierKey(int keyCode);

// A Ctrl key pressed and released with no other key and no mouse button
// pressed between: the windows' gesture for the next view, which puts no key
// in the program's keyboard buffer (a modifier alone is no key press). Keys
// by their HID usage, as above; a held key's repeated downs are not given.
class ControlTap {
 public:
  void KeyDown(int keyCode) { armedKey_ = IsControl(keyCode) && armedKey_ == 0 ? keyCode : -1; }
  // Whether this key's release ended a tap.
  bool KeyUp(int keyCode) {
    const bool tapped = armedKey_ > 0 && keyCode == armedKey_;
    armedKey_ = 0;
    return tapped;
  }
  void ButtonDown() { armedKey_ = -1; }

 private:
  static bool IsControl(int keyCode) {
    return keyCode == hid_key::kLeftCtrl || keyCode == hid_key::kRightCtrl;
  }
  int armedKey_ = 0;  // the Ctrl key of a tap under way; -1 while none can be
};

}  // namespace frontend
