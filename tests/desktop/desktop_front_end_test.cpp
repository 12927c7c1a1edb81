#include "hosts/shared/desktop/desktop_front_end.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/shared/process/stop_signal.h"

namespace frontend {
namespace {

// A window half that only counts what the shared half asks of it.
class CountingWindow final : public DesktopFrontEnd {
 public:
  explicit CountingWindow(bool windowSystem) : DesktopFrontEnd(DemoOptions{}), has_(windowSystem) {}

  void OnVerticalRetrace(const pc::ScreenView& /*screen*/) override {}
  pc::MouseSample SampleMouse() override { return {}; }

  void PressKey() { keyPressed_ = true; }
  Size Screen() const { return screen_; }

  int pumps = 0;
  int opens = 0;
  int closes = 0;
  int stops = 0;
  bool open = false;

 private:
  bool StartWindowSystem() override { return has_; }
  void PumpEvents() override { ++pumps; }
  bool WindowOpen() const override { return open; }
  void OpenWindow() override {
    ++opens;
    open = true;
  }
  void CloseWindow() override {
    ++closes;
    open = false;
  }
  void OnStopRequest() override { ++stops; }

  bool has_;
};

// The detecting InitGraph opens the graphics, the switch to the two-page mode
// opens them again; the window opens once, at the first, where there is a
// window system, and the PC gets a mouse driver and an adapter only then.
TEST(DesktopFrontEnd, AWindowSystemGivesTheDriverTheAdapterAndOneWindow) {
  for (const bool windowSystem : {true, false}) {
    CountingWindow window(windowSystem);
    const pc::MouseDriverChoice mouse = window.StartGraphicsSystem();
    EXPECT_EQ(mouse.installed, windowSystem);
    EXPECT_EQ(mouse.absent, pc::NoMouseDriver::kSegmentZero);
    EXPECT_EQ(mouse.resetAnswer, 0xFFFF);
    EXPECT_EQ(window.Adapter().present, windowSystem);

    window.OnGraphicsOpen(640, 480);
    window.OnGraphicsOpen(640, 350);
    EXPECT_EQ(window.opens, windowSystem ? 1 : 0);
    EXPECT_EQ(window.Screen().w, 640);
    EXPECT_EQ(window.Screen().h, 350);

    window.OnGraphicsClose(pc::ScreenView{});
    EXPECT_EQ(window.closes, 1);
    EXPECT_EQ(window.Screen().w, 0);
    EXPECT_TRUE(window.WindowLost().empty());
  }
}

TEST(DesktopFrontEnd, TheKeyTestTakesTheEventsFirst) {
  CountingWindow window(true);
  EXPECT_FALSE(window.KeyPending());
  EXPECT_EQ(window.pumps, 1);
  window.PressKey();
  EXPECT_TRUE(window.KeyPending());
  EXPECT_EQ(window.pumps, 2);
  EXPECT_EQ(window.stops, 0);
}

// A stop request ends the run as a key does, and the window hears of it at
// each key test that sees it (the Windows window holds its outputs from
// there).
TEST(DesktopFrontEnd, AStopRequestIsAKeyThatTheWindowIsToldOf) {
  CountingWindow window(true);
  RaiseStopSignalForTest(15);
  EXPECT_TRUE(window.KeyPending());
  EXPECT_TRUE(window.KeyPending());
  EXPECT_EQ(window.pumps, 2);
  EXPECT_EQ(window.stops, 2);
  ResetStopSignalForTest();
  EXPECT_FALSE(window.KeyPending());
  EXPECT_EQ(window.stops, 2);
}

}  // namespace
}  // namespace frontend
