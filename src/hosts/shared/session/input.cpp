/*
 * Packs the mouse buttons into bits and picks out modifier keys: left with middle gives 1 | 4 = 5,
 * and codes 224 to 231 are modifiers.
 */
#include "hosts/shared/session/input.h"

namespace frontend {

uint16_t DriverButtons(bool left, bool right, bool middle) {
  return static_cast<uint16_t>((left ? 1 : 0) | (right ? 2 : 0) | (middle ? 4 : 0));
}

bool IsModifierKey(int keyCode) {
  switch (keyCode) {
    case hid_key::kCapsLock:
    case hid_key::kScrollLock:
    case hid_key::kNumLock:
    case hid_key::kModeSwitch: return true;
    default: return keyCode >= hid_key::kLeftCtrl && keyCode <= hid_key::kRightGui;
  }
}

}  // namespace frontend
