/*
 * Pins down two input translations of the web frontend: a table of pointer events checks button
 * masks by pointer kind, and two lists of key names check which count as modifiers.
 */
#include "hosts/frontends/web/web_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace web_front {
namespace {

struct ButtonsCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  std::string name;
  uint32_t domButtons;
  PointerKind kind;
  uint16_t expected;
};

class PointerButtons : public testing::TestWithParam<ButtonsCase> {};

TEST_P(PointerButtons, BecomeTheDriversBits) {
  EXPECT_EQ(DriverButtonsFor(GetParam().domButtons, GetParam().kind), GetParam().expected);
}

// The mask 8 | 16 | 2 is 26 and must give 2: back and forward are dropped without losing the right
// button held with them. Bit 1 gives 1 for mouse and pen but 0 for touch.
INSTANTIATE_TEST_SUITE_P(
    Events, PointerButtons,
    testing::Values(ButtonsCase{"MouseLeft", 1, PointerKind::kMouse, 1},
                    ButtonsCase{"MouseRight", 2, PointerKind::kMouse, 2},
                    ButtonsCase{"MouseMiddle", 4, PointerKind::kMouse, 4},
                    ButtonsCase{"MouseAllThree", 7, PointerKind::kMouse, 7},
                    ButtonsCase{"BackAndForwardAreNotTheDrivers", 8 | 16 | 2, PointerKind::kMouse,
                                2},
                    ButtonsCase{"PenTipIsLeft", 1, PointerKind::kPen, 1},
                    ButtonsCase{"PenBarrelIsRight", 2, PointerKind::kPen, 2},
                    ButtonsCase{"FingerDownHoldsNoButton", 1, PointerKind::kTouch, 0}),
    [](const testing::TestParamInfo<ButtonsCase>& info) { return info.param.name; });

TEST(KeyNames, ModifiersAloneAreNoKeyPress) {
  for (const char* key : {"Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock",
                          "NumLock", "ScrollLock", "Fn"}) {
    // Streams the key so that a failure inside the loop tells which name broke.
    EXPECT_TRUE(IsModifierKeyName(key)) << key;
  }
  // Key names are exact: "shift" is no name the browser gives a modifier.
  for (const char* key :
       {"a", "A", " ", "Enter", "Escape", "F1", "Dead", "Unidentified", "shift", ""}) {
    EXPECT_FALSE(IsModifierKeyName(key)) << key;
  }
}

}  // namespace
}  // namespace web_front
