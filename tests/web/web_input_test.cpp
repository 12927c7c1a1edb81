#include "frontend/web/web_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/common/mouse_script.h"
#include "frontend/headless/scripted_mouse.h"

namespace web_front {
namespace {

struct ButtonsCase {
  std::string name;
  uint32_t domButtons;
  PointerKind kind;
  uint16_t expected;
};

class PointerButtons : public testing::TestWithParam<ButtonsCase> {};

TEST_P(PointerButtons, BecomeTheDriversBits) {
  EXPECT_EQ(DriverButtonsFor(GetParam().domButtons, GetParam().kind), GetParam().expected);
}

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
    EXPECT_TRUE(IsModifierKeyName(key)) << key;
  }
  // Key names are exact: "shift" is no name the browser gives a modifier.
  for (const char* key :
       {"a", "A", " ", "Enter", "Escape", "F1", "Dead", "Unidentified", "shift", ""}) {
    EXPECT_FALSE(IsModifierKeyName(key)) << key;
  }
}

pc::MouseSample At(uint16_t buttons, int x, int y) {
  return {buttons, true, x, y};
}

// What the recorder writes, zentorix-capture's script player gives back, read
// by read: the same input drives the same program.
TEST(InputRecorder, ItsScriptPlaysBackTheSameSamples) {
  const std::vector<pc::MouseSample> given = {
      {},  // before the pointer came over the page
      {},
      At(0, 10, 20),
      At(0, 10, 20),
      At(1, 10, 20),
      At(1, 639, 349),
      {1, false, 0, 0},  // no position: the driver keeps its own
      At(7, 0, 0),
  };
  InputRecorder recorder;
  for (const auto& sample : given) recorder.Record(sample);
  EXPECT_EQ(recorder.Script(), "2 0 10 20\n4 1 10 20\n5 1 639 349\n7 7 0 0\n");
  EXPECT_EQ(recorder.Reads(), given.size());

  const frontend::ScriptResult parsed = frontend::ParseMouseScript(recorder.Script(), "recorded");
  ASSERT_TRUE(parsed.ok) << parsed.error;
  headless::ScriptedMouse played(parsed.events);
  int lastX = 0;
  int lastY = 0;
  for (size_t read = 0; read < given.size(); ++read) {
    const pc::MouseSample back = played.Next();
    const pc::MouseSample& sample = given[read];
    EXPECT_EQ(back.buttons, sample.buttons) << "read " << read;
    EXPECT_EQ(back.hasPosition, sample.hasPosition || read >= 2) << "read " << read;
    if (sample.hasPosition) {
      lastX = sample.x;
      lastY = sample.y;
    }
    if (back.hasPosition) {
      EXPECT_EQ(back.x, lastX) << "read " << read;
      EXPECT_EQ(back.y, lastY) << "read " << read;
    }
  }
}

TEST(InputRecorder, ClearStartsAfresh) {
  InputRecorder recorder;
  recorder.Record(At(2, 5, 6));
  recorder.Clear();
  recorder.Record(At(2, 5, 6));
  EXPECT_EQ(recorder.Script(), "0 2 5 6\n");
}

}  // namespace
}  // namespace web_front
