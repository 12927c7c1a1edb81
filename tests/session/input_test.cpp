#include "hosts/shared/session/input.h"

#include <gtest/gtest.h>

#include <vector>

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

// A Ctrl tap: the sequence of keys (a positive code down, negative up; 0 a
// mouse button pressed) and whether its last release is a tap.
TEST(ControlTap, OnlyACtrlPressedAndReleasedAloneIsATap) {
  using hid_key::kLeftCtrl;
  using hid_key::kRightAlt;
  using hid_key::kRightCtrl;
  constexpr int kA = 4;
  constexpr int kShift = hid_key::kLeftShift;
  struct Case {
    const char* what;
    std::vector<int> keys;
    bool tap;
  };
  const Case cases[] = {
      {"left Ctrl alone", {kLeftCtrl, -kLeftCtrl}, true},
      {"right Ctrl alone", {kRightCtrl, -kRightCtrl}, true},
      {"Ctrl+A", {kLeftCtrl, kA, -kA, -kLeftCtrl}, false},
      {"Ctrl with a button", {kLeftCtrl, 0, -kLeftCtrl}, false},
      {"both Ctrls", {kLeftCtrl, kRightCtrl, -kRightCtrl, -kLeftCtrl}, false},
      {"AltGr as Ctrl+Alt", {kLeftCtrl, kRightAlt, -kRightAlt, -kLeftCtrl}, false},
      {"Shift alone", {kShift, -kShift}, false},
      {"after Shift, Ctrl alone", {kShift, -kShift, kLeftCtrl, -kLeftCtrl}, true},
      {"a key's release alone", {-kA}, false},
  };
  for (const Case& c : cases) {
    ControlTap tap;
    bool tapped = false;
    for (const int key : c.keys) {
      if (key > 0) tap.KeyDown(key);
      if (key == 0) tap.ButtonDown();
      if (key < 0) tapped = tap.KeyUp(-key);
    }
    EXPECT_EQ(tapped, c.tap) << c.what;
  }
}

}  // namespace
}  // namespace frontend
