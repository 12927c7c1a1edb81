/*
 * Checks the display module on the simulated machine: mode set-up, page flips, and how a flip is
 * timed against the vertical retrace. Each fixture test starts from a reset machine with the mode
 * set and flipping initialised, then calls FlipPage and compares the module's variables with the
 * CRT's registers. A trace sink samples the machine at the instant of the port write, because that
 * state is gone once FlipPage returns.
 */
#include "program/display/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_front_end.h"
#include "pc/console.h"
#include "pc/graph.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "pc/tracing.h"

namespace {

// Notes, at the moment the start address is written, whether interrupts were
// off and whether a retrace was in progress.
class WriteMoment : public pc::TraceSink {
 public:
  void TraceLine(const std::string& line) override {
    // A prefix test: other trace lines leave the samples alone, so they describe the latest word
    // write.
    if (line.rfind("OutPortW", 0) != 0) return;
    ++writes;
    lines.push_back(line);
    interruptsOff = !pc::InterruptsEnabled();
    duringRetrace = pc::CrtInRetrace();
    retracesBefore = pc::CrtRetraceCount();
  }
  int writes = 0;
  std::vector<std::string> lines;
  // This flag and the next start at the opposite of what the flip tests expect, so a flip that
  // writes nothing cannot pass.
  bool interruptsOff = false;
  bool duringRetrace = true;
  uint64_t retracesBefore = 0;
};

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine(&frontEnd);
    ResetDisplayState();
    InitEgaMode();
    InitPageFlip();
    // Set last, so that port writes made during set-up are not counted in the tests.
    pc::SetTraceSink(&moment);
  }
  // The sink is a member of the fixture, so the machine must let go of it before the fixture is
  // destroyed.
  void TearDown() override { pc::SetTraceSink(nullptr); }

  FakeFrontEnd frontEnd;
  WriteMoment moment;
};

TEST_F(DisplayTest, InitEgaModeSetsYScaleAndPageFlipStartsOnPageZero) {
  EXPECT_EQ(YScale, 1.0);
  EXPECT_EQ(ShownPage, 0);
  EXPECT_EQ(pc::ActivePage(), 1);
  EXPECT_EQ(pc::CrtStartAddress(), 0x0000);
}

TEST_F(DisplayTest, FlipsAlternateShownPageStartAddressAndDrawingPage) {
  struct Step {
    uint8_t shown;
    uint8_t high;
    int drawing;
  };
  // From page 0 the first flip shows page 1, start address 8000h, and moves drawing to page 0; the
  // second swaps them back.
  for (const Step s : {Step{1, 0x80, 0}, Step{0, 0x00, 1}, Step{1, 0x80, 0}}) {
    FlipPage();
    EXPECT_EQ(ShownPage, s.shown);
    EXPECT_EQ(StartAddressHigh, s.high);
    EXPECT_EQ(pc::ActivePage(), s.drawing);
    EXPECT_EQ(pc::CrtRegisterValue(pc::kCrtStartAddressHigh), s.high);
    EXPECT_EQ(pc::CrtRegisterValue(pc::kCrtStartAddressLow), 0) << "never written";
    EXPECT_EQ(pc::CrtShownPage(), s.shown) << "on display when FlipPage returns";
    EXPECT_TRUE(pc::CrtInRetrace());
  }
  EXPECT_EQ(frontEnd.retracePages, (std::vector<int>{1, 0, 1}));
}

TEST_F(DisplayTest, FlipEnteredOutsideARetraceWritesAtOnceThenWaitsForTheNext) {
  pc::CrtSetRetraceForTest(false);
  const uint64_t before = pc::CrtRetraceCount();
  FlipPage();
  EXPECT_EQ(moment.writes, 1);
  EXPECT_TRUE(moment.interruptsOff);
  EXPECT_FALSE(moment.duringRetrace);
  // An equal count means no retrace began between the call and the write; the one awaited
  // afterwards makes it before + 1.
  EXPECT_EQ(moment.retracesBefore, before);
  EXPECT_EQ(pc::CrtRetraceCount(), before + 1);
  EXPECT_TRUE(pc::InterruptsEnabled());
}

TEST_F(DisplayTest, FlipEnteredDuringARetraceWaitsForItsEndBeforeWriting) {
  pc::CrtSetRetraceForTest(true);
  // Read after the retrace is forced on, so the one in progress is not part of the + 1 below.
  const uint64_t before = pc::CrtRetraceCount();
  FlipPage();
  EXPECT_EQ(moment.writes, 1);
  EXPECT_FALSE(moment.duringRetrace);
  EXPECT_TRUE(moment.interruptsOff);
  EXPECT_EQ(pc::CrtRetraceCount(), before + 1) << "the write takes effect at the next one";
  EXPECT_EQ(pc::CrtShownPage(), 1);
}

// A monochrome-style base at 3B4h: the flip must write the start address
// there and poll 3BAh. At 3D4h nothing answers now, and a poll of 3DAh reads
// the floating bus's FFh, a retrace that never ends.
TEST_F(DisplayTest, FlipUsesTheCrtBaseTheBiosDataAreaNames) {
  // Poked after InitPageFlip has run in SetUp, so FlipPage has to pick up the base at the time of
  // the flip. The status port is the base + 6: 3B4h gives 3BAh.
  pc::PokeW(0x0040, 0x0063, 0x03B4);
  FlipPage();
  // The low byte 0Ch selects the start address high register and the high byte 80h is its new
  // value, both in one word write.
  EXPECT_EQ(moment.lines, (std::vector<std::string>{"OutPortW 03B4 800C"}));
  EXPECT_EQ(pc::CrtShownPage(), 1);
  FlipPage();
  EXPECT_EQ(moment.lines.back(), "OutPortW 03B4 000C");
  EXPECT_EQ(pc::CrtShownPage(), 0);
  EXPECT_EQ(frontEnd.retracePages, (std::vector<int>{1, 0}));
}

// Does without the fixture, whose SetUp would already have run InitEgaMode on a working adapter.
TEST(DisplayFailureTest, EgaModeFailureEndsWithOneAndNoMessage) {
  FakeFrontEnd frontEnd;
  frontEnd.adapter.egaModeWorks = false;
  pc::ResetMachine(&frontEnd);
  ResetDisplayState();
  try {
    InitEgaMode();
    FAIL();
  } catch (const pc::Halt& halt) {
    EXPECT_EQ(halt.code, 1);
  }
  EXPECT_EQ(YScale, 0.0);
  EXPECT_TRUE(frontEnd.output.empty());
}

}  // namespace
