/*
 * Runs the whole program on scripted mouse reads and checks the frame loop by its final variables
 * and its trace. A test sets the reads and the key test at which a key is reported, which fixes
 * the number of frames, then calls Run. The loop reads the mouse once before the first frame and
 * once at the end of each, so a read shows its effect one frame later. Tests with several cases
 * replace the front end before each run, so that trace and counters start empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "program/app/main_procedure.h"
#include "program/display/display.h"
#include "program_fixture.h"

namespace {

class FrameLoopTest : public ProgramTest {
 protected:
  // Read 0 is the one before the first frame; read F the one at the end of frame F.
  void Script(std::vector<pc::MouseSample> reads) { frontEnd.samples = std::move(reads); }

  // The colour current when each frame's page number was drawn: the last
  // SetColor before it, or 15 (the default) when there was none since InitGraph.
  std::vector<int> PageTextColours() const {
    std::vector<int> colours;
    int colour = 15;
    for (const auto& line : Trace()) {
      if (line.rfind("InitGraph", 0) == 0) colour = 15;
      // The prefix with its blank is nine characters long, so the number starts at index 9:
      // "SetColor 10" gives 10.
      if (line.rfind("SetColor ", 0) == 0) colour = std::stoi(line.substr(9));
      if (line.rfind("OutTextXY", 0) == 0) colours.push_back(colour);
    }
    return colours;
  }
};

// Whatever the buttons, links 1 and 2 follow the position of the same read:
// Angle[1] the x, Angle[2] the y - 180.
TEST_F(FrameLoopTest, ButtonsReadAtTheEndOfAFrameSteerTheNext) {
  struct Case {
    const char* name;
    std::vector<pc::MouseSample> reads;
    int frames;
    double angle0, angle1, angle2, angle3;
  };
  // When the reads run out the last one repeats: a single left-button read over 4 frames gives 4 *
  // 5 = 20. In the release case, frames 1 and 2 copy 100 and then 140 into Angle[3], and frames 3
  // and 4 leave it at 140. In the last case, read 2 holds the left button but comes after frame 2,
  // so Angle[0] stays 0.
  const Case cases[] = {
      {"left turns +5 a frame", {MouseAt(1, 10, 10)}, 4, 20.0, 10.0, -170.0, 0.0},
      {"middle turns -5 a frame", {MouseAt(4, 10, 10)}, 3, -15.0, 10.0, -170.0, 0.0},
      {"left and right together change nothing but links 1 and 2",
       {MouseAt(3, 99, 250)},
       3,
       0.0,
       99.0,
       70.0,
       0.0},
      {"right copies x", {MouseAt(2, 123, 10)}, 2, 0.0, 123.0, -170.0, 123.0},
      {"right's value is kept after release",
       {MouseAt(2, 100, 10), MouseAt(2, 140, 10), MouseAt(0, 300, 180)},
       4,
       0.0,
       300.0,
       0.0,
       140.0},
      {"the last read steers nothing",
       {MouseAt(0, 1, 1), MouseAt(0, 2, 0), MouseAt(1, 3, 3)},
       2,
       0.0,
       2.0,
       -180.0,
       0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run has already detached the sink, so the old trace can be dropped here. The expected angles
    // also need each run to start from zero: -15 follows a run that ended at 20.
    frontEnd = TracingFrontEnd();
    Script(c.reads);
    frontEnd.keyAtCall = c.frames;
    EXPECT_EQ(Run(), 0);
    // One for each frame, plus the one made during graphics start-up.
    EXPECT_EQ(TraceOf("ClearDevice").size(), static_cast<size_t>(c.frames + 1));
    EXPECT_EQ(Angle[0], c.angle0);
    EXPECT_EQ(Angle[1], c.angle1);
    EXPECT_EQ(Angle[2], c.angle2);
    EXPECT_EQ(Angle[3], c.angle3);
  }
}

TEST_F(FrameLoopTest, AllThreeButtonsEndTheLoopAfterThatFramesFlip) {
  // Buttons 7 is 1 + 2 + 4. It is read at the end of frame 2, hence two flips and two key tests.
  Script({MouseAt(0, 5, 5), MouseAt(0, 5, 5), MouseAt(7, 5, 5)});
  frontEnd.keyAtCall = 0;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(TraceOf("OutPortW").size(), 2u);
  EXPECT_EQ(Trace().back(), "CloseGraph");
  EXPECT_EQ(frontEnd.keyTests, 2) << "the key is tested first, every frame";
}

TEST_F(FrameLoopTest, JointAnglesFollowTheMouseWithTheSixteenBitSubtraction) {
  struct Case {
    int y;
    double angle2;
  };
  // The difference has to stay signed: 0 - 180 is -180, not the 65356 an unsigned word would hold.
  for (const Case c : {Case{0, -180.0}, Case{180, 0.0}, Case{349, 169.0}}) {
    frontEnd = TracingFrontEnd();
    Script({MouseAt(0, 77, c.y)});
    frontEnd.keyAtCall = 1;
    Run();
    EXPECT_EQ(Angle[1], 77.0);
    EXPECT_EQ(Angle[2], c.angle2);
  }
}

TEST_F(FrameLoopTest, WithoutAScriptTheMouseRestsAtTheCentreOfTheMode) {
  frontEnd.keyAtCall = 1;
  Run();
  // Half of the 640 by 350 mode.
  EXPECT_EQ(MouseX, 320);
  EXPECT_EQ(MouseY, 175);
  EXPECT_EQ(Buttons, 0);
}

TEST_F(FrameLoopTest, EachFrameClearsDrawsTheShownPageNumberAndFlips) {
  frontEnd.keyAtCall = 3;
  EXPECT_EQ(Run(), 0);
  // The number is that of the page on display while the frame is drawn, not of the page it is
  // drawn on: frame 1 writes "0" on hidden page 1.
  EXPECT_EQ(TraceOf("OutTextXY"),
            (std::vector<std::string>{"OutTextXY 0 0 \"0\"", "OutTextXY 0 0 \"1\"",
                                      "OutTextXY 0 0 \"0\""}));
  EXPECT_EQ(
      TraceOf("OutPortW"),
      (std::vector<std::string>{"OutPortW 03D4 800C", "OutPortW 03D4 000C", "OutPortW 03D4 800C"}));
  // Four calls for three frames: the first comes from the set-up, and each flip adds one.
  EXPECT_EQ(TraceOf("SetActivePage"),
            (std::vector<std::string>{"SetActivePage 1", "SetActivePage 0", "SetActivePage 1",
                                      "SetActivePage 0"}));
  EXPECT_EQ(frontEnd.retracePages, (std::vector<int>{1, 0, 1}));
}

TEST_F(FrameLoopTest, PageNumberIsWhiteFirstThenTheColourTheSceneLeaves) {
  frontEnd.keyAtCall = 3;
  Run();
  // The number is drawn before the scene sets its last colour, so that colour, 10, first shows in
  // frame 2.
  EXPECT_EQ(PageTextColours(), (std::vector<int>{15, 10, 10}));
}

}  // namespace
