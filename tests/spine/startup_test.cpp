/*
 * Runs the program from module start to exit and checks what each start-up step leaves behind. The
 * mouse module checks its driver first; the main procedure then writes the banner, resets the
 * mouse again, detects the adapter and enters the EGA mode. How far the console output and the
 * trace get therefore shows which step ended a run. A table of cases covers the failures that
 * front end settings can produce, and separate tests cover the rest.
 */
#include <gtest/gtest.h>

#include "pc/console.h"
#include "pc/graph.h"
#include "pc/mouse_driver.h"
#include "program/app/main_procedure.h"
#include "program_fixture.h"

namespace {

class StartupTest : public ProgramTest {};

TEST_F(StartupTest, NormalStartWritesTheBannerAndEntersBothModesInOrder) {
  frontEnd.keyAtCall = 1;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(frontEnd.output, "Erste Zentorix-Demo\n");
  // Has to be an ASSERT: with a shorter trace, begin() + 8 on the next line would run past the
  // end.
  ASSERT_GE(Trace().size(), 8u);
  const std::vector<std::string> start(Trace().begin(), Trace().begin() + 8);
  // InitGraph's first two numbers are the driver and mode asked for, the last two those in force.
  // The first call asks for 0, detection, and gets the adapter's 9 and 2; the second asks for EGA,
  // 3 and 1, by number.
  EXPECT_EQ(start, (std::vector<std::string>{
                       "InitGraph 0 0 \"\" 9 2",
                       "GraphResult 0",
                       "SetBkColor 0",
                       "ClearDevice",
                       "InitGraph 3 1 \"\" 3 1",
                       "GraphResult 0",
                       "SetActivePage 1",
                       "SetVisualPage 0",
                   }));
  EXPECT_EQ(Trace().back(), "CloseGraph");
  EXPECT_EQ(pc::MouseDriver().resets, 2) << "the module's reset and the main procedure's";
  EXPECT_EQ(frontEnd.closes, 1);
}

// The main procedure's reset undoes what the mouse module installed: the
// arrow, its hot spot and the 8:8 ratio give way to the driver's defaults.
TEST_F(StartupTest, SecondResetLeavesTheDriversOwnCursorAndRatio) {
  frontEnd.keyAtCall = 1;
  EXPECT_EQ(Run(), 0);
  // A copy, since MouseDriver() gives a reference to the state that the next line installs anew.
  // With a reference the test would compare the fresh driver with itself.
  const pc::MouseDriverState afterRun = pc::MouseDriver();
  pc::InstallMouseDriver();
  const pc::MouseDriverState& fresh = pc::MouseDriver();
  EXPECT_EQ(afterRun.hotX, fresh.hotX);
  EXPECT_EQ(afterRun.hotY, fresh.hotY);
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(afterRun.screenMask[row], fresh.screenMask[row]) << "row " << row;
    EXPECT_EQ(afterRun.cursorMask[row], fresh.cursorMask[row]) << "row " << row;
  }
  EXPECT_EQ(afterRun.mickeysX, fresh.mickeysX);
  EXPECT_EQ(afterRun.mickeysY, fresh.mickeysY);
  EXPECT_FALSE(afterRun.cursorVisible);
}

// A front end whose mouse driver goes away once the banner is written, so the
// module's reset works and the main procedure's second one does not.
class DriverLostAfterBanner : public TracingFrontEnd {
 public:
  void ConsoleWrite(std::string_view text) override {
    // The base class goes first so that the banner is still recorded. The comparison below needs
    // the banner and its line end to arrive in one write.
    FakeFrontEnd::ConsoleWrite(text);
    if (text == "Erste Zentorix-Demo\n") pc::InstallNoMouseDriver(pc::NoMouseDriver::kIret);
  }
};

// One failing start. noMouse matters only when mouseInstalled is false, and resetAnswer only when
// it is true, so the rows fill the other one with any valid value. output is the complete console
// text, line ends included, so a message too many also fails.
struct FailureCase {
  const char* name;
  bool mouseInstalled;
  pc::NoMouseDriver noMouse;
  uint16_t resetAnswer;
  pc::AdapterInfo adapter;
  const char* output;
  int exitCode;
  int linesRead;
};

// StartupTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class StartupFailureTest : public StartupTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartupFailureTest, EndsWithItsMessageAndExitCode) {
  const FailureCase& c = GetParam();
  frontEnd.mouseInstalled = c.mouseInstalled;
  frontEnd.noMouse = c.noMouse;
  frontEnd.resetAnswer = c.resetAnswer;
  frontEnd.adapter = c.adapter;
  // One Enter for the rows that wait for it. Its echo is not part of the recorded output, which is
  // why their expected text has no line end. Rows that get as far as the banner read nothing.
  frontEnd.input = {"\n"};
  EXPECT_EQ(Run(), c.exitCode);
  EXPECT_EQ(frontEnd.output, c.output);
  EXPECT_EQ(frontEnd.linesRead, c.linesRead);
  // A normal start makes this call right after entering the EGA mode, so its absence shows that
  // the run ended before page flipping was set up.
  EXPECT_TRUE(TraceOf("SetActivePage").empty()) << "no frame was drawn";
}

// In order: an adapter is found, its driver number, its mode number, and whether the EGA mode can
// be entered. The rows below change the first or the last to make that step fail.
const pc::AdapterInfo kVga{true, 9, 2, true};
constexpr auto kSeg0 = pc::NoMouseDriver::kSegmentZero;

// Every way the start-up fails: a missing driver, a failed reset, no adapter
// or one the program does not accept. Each is a failure, so each run ends
// with exit status 1.
INSTANTIATE_TEST_SUITE_P(
    EveryStartupFailure, StartupFailureTest,
    ::testing::Values(FailureCase{"vector segment 0", false, kSeg0, 0xFFFF, kVga,
                                  "Maustreiber nicht geladen!!!", 1, 1},
                      FailureCase{"vector offset 0", false, pc::NoMouseDriver::kOffsetZero, 0xFFFF,
                                  kVga, "Maustreiber nicht geladen!!!", 1, 1},
                      FailureCase{"vector at IRET", false, pc::NoMouseDriver::kIret, 0xFFFF, kVga,
                                  "Maustreiber nicht geladen!!!", 1, 1},
                      FailureCase{"reset answered 0", true, kSeg0, 0x0000, kVga,
                                  "Maustreiber nicht geladen!!!", 1, 1},
                      FailureCase{"reset answered 1234h", true, kSeg0, 0x1234, kVga,
                                  "Maustreiber nicht geladen!!!", 1, 1},
                      FailureCase{"no adapter",
                                  true,
                                  kSeg0,
                                  0xFFFF,
                                  {false, 9, 2, true},
                                  "Erste Zentorix-Demo\nNo VGA- or EGA-Adapter detected !\n",
                                  1,
                                  0},
                      FailureCase{"EGA detected, not accepted",
                                  true,
                                  kSeg0,
                                  0xFFFF,
                                  {true, 3, 1, true},
                                  "Erste Zentorix-Demo\n",
                                  1,
                                  0},
                      FailureCase{"CGA detected, not accepted",
                                  true,
                                  kSeg0,
                                  0xFFFF,
                                  {true, 1, 4, true},
                                  "Erste Zentorix-Demo\n",
                                  1,
                                  0},
                      FailureCase{"EGA mode refused",
                                  true,
                                  kSeg0,
                                  0xFFFF,
                                  {true, 9, 2, false},
                                  "Erste Zentorix-Demo\n",
                                  1,
                                  0}),
    [](const auto& info) {
      // gtest takes only letters, digits and underscores in these names, so "EGA mode refused"
      // becomes EGA_mode_refused. Names must also stay distinct after the replacement.
      std::string name = info.param.name;
      for (char& ch : name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // may hold.
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST_F(StartupTest, NoDriverWaitsForEnterEvenWhenInputHasEnded) {
  // Unlike the table's rows this queues no input, so the expected text gains a line end.
  frontEnd.mouseInstalled = false;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(frontEnd.output, "Maustreiber nicht geladen!!!\n") << "in place of the Enter's echo";
  EXPECT_EQ(frontEnd.linesRead, 1);
  EXPECT_TRUE(Trace().empty()) << "the main procedure never starts";
}

TEST_F(StartupTest, FailedSecondResetSaysSoAndEndsWithOne) {
  DriverLostAfterBanner lost;
  EXPECT_EQ(RunProgram(lost), 1);
  // RunProgram is called directly, without Run's clean-up. The sink belongs to the local front
  // end, which is gone before TearDown runs, so it has to be detached here.
  pc::SetTraceSink(nullptr);
  // The wording differs from the mouse module's message, so the text tells which of the two checks
  // ended the run.
  EXPECT_EQ(lost.output, "Erste Zentorix-Demo\nMouse-Treiber nicht geladen !!!\n");
  EXPECT_TRUE(lost.trace.lines.empty()) << "no graphics before the reset";
}

TEST_F(StartupTest, NotAcceptedAdapterClosesGraphicsAndReturnsToTextMode) {
  frontEnd.adapter = {true, 3, 1, true};
  EXPECT_EQ(Run(), 1);
  // The refusal comes after detection has already opened graphics, hence one InitGraph and its
  // CloseGraph but no second InitGraph. Mode 3 is the 80-column colour text mode.
  EXPECT_EQ(Trace(),
            (std::vector<std::string>{"InitGraph 0 0 \"\" 3 1", "GraphResult 0", "CloseGraph"}));
  EXPECT_EQ(pc::CurrentTextMode(), 3);
}

TEST_F(StartupTest, Ega64IsAcceptedLikeVga) {
  // Driver 4 passes although 3, plain EGA, is refused in the test above. The front line of the
  // trace shows that detection reported it.
  frontEnd.adapter = {true, 4, 1, true};
  frontEnd.keyAtCall = 1;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Trace().front(), "InitGraph 0 0 \"\" 4 1");
}

}  // namespace
