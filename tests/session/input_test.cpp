#include "hosts/shared/session/input.h"

#include <gtest/gtest.h>

namespace frontend {
namespace {

TEST(DriverButtons, LeftRightMiddleAreBitsZeroOneTwo) {
  EXPECT_EQ(DriverButtons(false, false, false), 0);
  EXPECT_EQ(DriverButtons(true, false, false), 1);
  EXPECT_EQ(DriverButtons(false, true, false), 2);
  EXPECT_EQ(DriverButtons(false, false, true), 4);
  EXPECT_EQ(DriverButtons(true, true, false), 3);
  EXPECT_EQ(DriverButtons(true, true, true), 7);
}

TEST(IsModifierKey, ShiftCtrlAltAltGrSuperAndLocksAreModifiers) {
  for (int key :
       {hid_key::kLeftShift, hid_key::kRightShift, hid_key::kLeftCtrl, hid_key::kRightCtrl,
        hid_key::kLeftAlt, hid_key::kRightAlt, hid_key::kLeftGui, hid_key::kRightGui,
        hid_key::kModeSwitch, hid_key::kCapsLock, hid_key::kNumLock, hid_key::kScrollLock}) {
    EXPECT_TRUE(IsModifierKey(key)) << key;
  }
}

TEST(IsModifierKey, OrdinaryKeysAreNot) {
  // a, Enter, Escape, Space, F1, Pause, keypad 1, the menu key, an unknown key,
  // and the neighbours of the modifier range.
  for (int key : {4, 40, 41, 44, 58, 72, 89, 101, 0, 223, 232, 256, 258}) {
    EXPECT_FALSE(IsModifierKey(key)) << key;
  }
}

}  // namespace
}  // namespace frontend
