/*
 * Drives the CRT controller through port reads and writes, then checks the registers, the start
 * address and the page on display that result. A program selects a page by writing the start
 * address, but the page shown changes only when a retrace begins, and reading the status port is
 * what moves time on to that point. The fixture resets the machine before each test, so the
 * expected values count from power-on.
 */
#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "pc/memory.h"
#include "pc/ports.h"

namespace {

class CrtcTest : public MachineTest {};

TEST_F(CrtcTest, BiosDataAreaNamesTheColourCrtControllerBase) {
  EXPECT_EQ(pc::PeekW(0x0040, 0x0063), 0x03D4);
  EXPECT_EQ(pc::CrtBasePort(), 0x03D4);
}

TEST_F(CrtcTest, WordWriteSetsIndexFromLowByteAndRegisterFromHighByte) {
  pc::OutPortW(0x3D4, 0x800C);
  EXPECT_EQ(pc::CrtRegisterValue(pc::kCrtStartAddressHigh), 0x80);
  EXPECT_EQ(pc::CrtRegisterValue(pc::kCrtStartAddressLow), 0x00);
  EXPECT_EQ(pc::InPortB(0x3D4), 0x0C);
  EXPECT_EQ(pc::InPortB(0x3D5), 0x80);
  // Replaces only the low half: the high byte 0x80 stays from the word write, so the address
  // becomes 0x8012.
  pc::OutPortB(0x3D4, 0x0D);
  pc::OutPortB(0x3D5, 0x12);
  EXPECT_EQ(pc::CrtStartAddress(), 0x8012);
}

TEST_F(CrtcTest, ControllerFollowsTheBaseTheBiosDataAreaNames) {
  pc::PokeW(0x0040, 0x0063, 0x03B4);
  pc::OutPortW(0x3D4, 0x800C);
  EXPECT_EQ(pc::CrtStartAddress(), 0x0000);
  pc::OutPortW(0x3B4, 0x800C);
  EXPECT_EQ(pc::CrtStartAddress(), 0x8000);
}

TEST_F(CrtcTest, ShownPageIsTheStartAddressLatchedWhenARetraceBegins) {
  struct Case {
    uint16_t word;
    int page;
  };
  // Neighbouring cases differ, and the first differs from page 0 at reset, so the old page can be
  // told from the new before each retrace.
  const Case cases[] = {{0x800C, 1}, {0x000C, 0}, {0x800C, 1}};
  // Carried across the cases because a further read could itself move on to the next change.
  bool lastBit = pc::InPortB(0x3DA) & 0x08;
  for (const Case& c : cases) {
    pc::OutPortW(0x3D4, c.word);
    EXPECT_EQ(pc::CrtSelectedPage(), c.page);
    // Poll until the next retrace begins.
    while (lastBit) lastBit = pc::InPortB(0x3DA) & 0x08;
    EXPECT_NE(pc::CrtShownPage(), c.page == 1 ? 1 : 0) << "not before the retrace";
    while (!lastBit) lastBit = pc::InPortB(0x3DA) & 0x08;
    EXPECT_EQ(pc::CrtShownPage(), c.page);
    ASSERT_FALSE(frontEnd.retracePages.empty());
    EXPECT_EQ(frontEnd.retracePages.back(), c.page);
  }
}

// Polling reads the current state; a read that would repeat the last one waits
// for the next change, so each wait loop ends after one change and never spins.
TEST_F(CrtcTest, StatusRegisterReportsTheStateAndARepeatedPollWaitsForTheNextChange) {
  EXPECT_EQ(pc::InPortB(0x3DA) & 0x08, 0);  // the state as it is, at power-on
  EXPECT_EQ(pc::InPortB(0x3DA) & 0x08, 0x08);
  EXPECT_EQ(pc::CrtRetraceCount(), 1u);
  EXPECT_EQ(pc::InPortB(0x3DA) & 0x08, 0);
  EXPECT_EQ(pc::CrtRetraceCount(), 1u) << "the end of a retrace is no new retrace";
  EXPECT_EQ(pc::InPortB(0x3DA) & 0x08, 0x08);
  EXPECT_EQ(pc::CrtRetraceCount(), 2u);
}

TEST_F(CrtcTest, PortsWithNothingBehindThemReadAllOnes) {
  EXPECT_EQ(pc::InPortB(0x0300), 0xFF);
  pc::OutPortB(0x0300, 0x12);  // ignored
  EXPECT_EQ(pc::InPortW(0x0300), 0xFFFF);
}

}  // namespace
