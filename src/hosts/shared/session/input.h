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

}  // namespace frontend
