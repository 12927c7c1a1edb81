/*
 * Exercises the simulated mouse driver through interrupt 0x33, as a DOS program would reach it:
 * registers go in, the driver acts on the function number in AX, and the answers come back in the
 * same record. What the registers do not show, such as range, masks and mickey ratios, is read
 * from the driver's state. Mouse input comes from samples queued in the fake front end. Each test
 * starts with a driver installed on a reset machine, and the last two replace it with a missing or
 * differently answering one.
 */
#include "pc/mouse_driver.h"

#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "pc/interrupts.h"
#include "pc/memory.h"

namespace {

class MouseDriverTest : public MachineTest {
 protected:
  void SetUp() override {
    // This override replaces the fixture's own SetUp, so the machine reset has to be called here,
    // before the driver is put into it.
    MachineTest::SetUp();
    pc::InstallMouseDriver();
  }

  // Issues one mouse call and returns the record as the interrupt left it. Registers without a
  // parameter here keep their default values.
  pc::Registers Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                     uint16_t es = 0) {
    pc::Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.es = es;
    pc::Intr(0x33, r);
    return r;
  }
};

TEST_F(MouseDriverTest, VectorPointsAtTheResidentDriver) {
  const pc::FarPtr v = pc::GetVector(0x33);
  // A vector takes four bytes, offset word first: 0x33 * 4 = 0xCC holds the offset and 0xCE the
  // segment.
  EXPECT_EQ(pc::PeekW(0, 0x00CC), v.offset);
  EXPECT_EQ(pc::PeekW(0, 0x00CE), v.segment);
  EXPECT_NE(v.segment, 0);
  EXPECT_NE(v.offset, 0);
  EXPECT_NE(pc::PeekB(v.segment, v.offset), pc::kIretOpcode);
}

TEST_F(MouseDriverTest, ResetAnswersPresenceAndButtonsAndCentresInTextMode) {
  const pc::Registers r = Call(0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 3);
  const pc::Registers pos = Call(3);
  // The centre of a 640 by 200 range.
  EXPECT_EQ(pos.cx, 320);
  EXPECT_EQ(pos.dx, 100);
  EXPECT_FALSE(pc::MouseDriver().cursorVisible);
}

TEST_F(MouseDriverTest, ModeSwitchToTheTwoPageModeSetsRangeAndCentre) {
  Call(0);
  // No reset follows the mode switch, so the new range and centre must come from the switch
  // itself. The limits are inclusive: 639 and 349 for 640x350, with the centre at 320,175.
  EnterEgaMode();
  const auto& d = pc::MouseDriver();
  EXPECT_EQ(d.maxX, 639);
  EXPECT_EQ(d.maxY, 349);
  const pc::Registers pos = Call(3);
  EXPECT_EQ(pos.bx, 0);
  EXPECT_EQ(pos.cx, 320);
  EXPECT_EQ(pos.dx, 175);
}

TEST_F(MouseDriverTest, PositionReadReportsTheSourceClampedToTheRange) {
  EnterEgaMode();
  struct Case {
    pc::MouseSample sample;
    uint16_t buttons, x, y;
  };
  // Coordinates outside the range stick to its nearest edge: -5,400 reads as 0,349. The order
  // matters for the last row, which expects the 639,0 left by the row before it.
  const Case cases[] = {
      {MouseAt(1, 10, 20), 1, 10, 20},  {MouseAt(7, 639, 349), 7, 639, 349},
      {MouseAt(2, -5, 400), 2, 0, 349}, {MouseAt(4, 9000, -1), 4, 639, 0},
      {{3, false, 0, 0}, 3, 639, 0},  // no position: the driver keeps its own
  };
  for (const Case& c : cases) frontEnd.samples.push_back(c.sample);
  for (const Case& c : cases) {
    const pc::Registers r = Call(3);
    EXPECT_EQ(r.bx, c.buttons);
    EXPECT_EQ(r.cx, c.x);
    EXPECT_EQ(r.dx, c.y);
  }
}

TEST_F(MouseDriverTest, DefineCursorReadsHotSpotAndMasksFromMemoryAtEsDx) {
  // Word i holds 0x1111 * i cut to 16 bits. The first 16 words are the screen mask, the next 16
  // the cursor mask, so cursorMask[0] is word 16: 0x11110 becomes 0x1110.
  for (int i = 0; i < 32; ++i) {
    pc::PokeW(0x2000, static_cast<uint16_t>(0x0100 + 2 * i), static_cast<uint16_t>(0x1111 * i));
  }
  // BX and CX carry the hot spot as signed numbers, so 0xFFFF means -1. ES:DX points at the masks
  // just written.
  Call(9, 0xFFFF, 0x0002, 0x0100, 0x2000);
  const auto& d = pc::MouseDriver();
  EXPECT_EQ(d.hotX, -1);
  EXPECT_EQ(d.hotY, 2);
  EXPECT_EQ(d.screenMask[0], 0x0000);
  EXPECT_EQ(d.screenMask[15], 0xFFFF);
  EXPECT_EQ(d.cursorMask[0], static_cast<uint16_t>(0x1111 * 16));
  EXPECT_EQ(d.cursorMask[15], static_cast<uint16_t>(0x1111 * 31));
}

TEST_F(MouseDriverTest, MickeyRatioIsKeptUntilTheNextReset) {
  Call(15, 0, 8, 8);
  EXPECT_EQ(pc::MouseDriver().mickeysX, 8);
  EXPECT_EQ(pc::MouseDriver().mickeysY, 8);
  Call(0);
  // The vertical ratio goes back from 8 to the 16 of a fresh driver.
  EXPECT_EQ(pc::MouseDriver().mickeysY, 16);
}

// Function 0 puts back everything a fresh driver has, the cursor shape and
// its hot spot included, whatever function 9 installed before.
TEST_F(MouseDriverTest, ResetPutsBackTheFreshDriversCursorShapeAndHotSpot) {
  // A copy, so that the calls below cannot change what the reset is compared with.
  const pc::MouseDriverState fresh = pc::MouseDriver();
  EXPECT_EQ(fresh.hotX, 0);
  EXPECT_EQ(fresh.hotY, 0);
  EXPECT_EQ(fresh.screenMask[0] & 0x8000, 0) << "the tip is drawn";
  EXPECT_EQ(fresh.screenMask[15], 0xFFFF) << "the bottom row shows the screen through";
  // A shape and a hot spot of -1,-1 that differ from the fresh ones, so that the reset has
  // something to undo.
  for (int i = 0; i < 32; ++i) pc::PokeW(0x2000, static_cast<uint16_t>(2 * i), 0x5A5A);
  Call(9, 0xFFFF, 0xFFFF, 0x0000, 0x2000);
  Call(0);
  const auto& d = pc::MouseDriver();
  EXPECT_EQ(d.hotX, fresh.hotX);
  EXPECT_EQ(d.hotY, fresh.hotY);
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(d.screenMask[row], fresh.screenMask[row]) << "row " << row;
    EXPECT_EQ(d.cursorMask[row], fresh.cursorMask[row]) << "row " << row;
  }
}

TEST_F(MouseDriverTest, InterruptStoresAllTenRegistersAndLeavesTheOthersAlone) {
  pc::Registers r;
  r.ax = 0x0001;  // show cursor: not offered by this driver
  // Every register gets a different value, so that a swapped pair would show as well as a lost
  // one.
  r.bx = 0x1111;
  r.cx = 0x2222;
  r.dx = 0x3333;
  r.bp = 0x4444;
  r.si = 0x5555;
  r.di = 0x6666;
  r.ds = 0x7777;
  r.es = 0x8888;
  r.flags = 0xFFFF;
  pc::Intr(0x33, r);
  EXPECT_EQ(r.ax, 0x0001);
  EXPECT_EQ(r.bx, 0x1111);
  EXPECT_EQ(r.cx, 0x2222);
  EXPECT_EQ(r.dx, 0x3333);
  EXPECT_EQ(r.bp, 0x4444);
  EXPECT_EQ(r.si, 0x5555);
  EXPECT_EQ(r.di, 0x6666);
  EXPECT_EQ(r.ds, 0x7777);
  EXPECT_EQ(r.es, 0x8888);
  EXPECT_EQ(r.flags, pc::CpuFlags()) << "flags come back from the CPU, not from the record";
  // AX stays at its default here, which selects function 0. This call does answer, yet SI must
  // still come back untouched.
  pc::Registers reset;
  reset.si = 0xABCD;
  pc::Intr(0x33, reset);
  EXPECT_EQ(reset.ax, 0xFFFF);
  EXPECT_EQ(reset.si, 0xABCD);
}

TEST_F(MouseDriverTest, NoDriverVectorsLookAsNamedAndAnIretAnswersNothing) {
  // Three ways a machine can look without a driver: a vector with segment 0, one with offset 0,
  // and one that points at a bare IRET.
  pc::InstallNoMouseDriver(pc::NoMouseDriver::kSegmentZero);
  EXPECT_EQ(pc::GetVector(0x33).segment, 0);
  EXPECT_NE(pc::GetVector(0x33).offset, 0);
  pc::InstallNoMouseDriver(pc::NoMouseDriver::kOffsetZero);
  EXPECT_NE(pc::GetVector(0x33).segment, 0);
  EXPECT_EQ(pc::GetVector(0x33).offset, 0);
  pc::InstallNoMouseDriver(pc::NoMouseDriver::kIret);
  const pc::FarPtr v = pc::GetVector(0x33);
  EXPECT_EQ(pc::PeekB(v.segment, v.offset), pc::kIretOpcode);
  const pc::Registers r = Call(0);
  EXPECT_EQ(r.ax, 0) << "an IRET leaves AX as it was";
}

TEST_F(MouseDriverTest, ADriverCanAnswerTheResetWithAnythingElse) {
  // The argument replaces the usual 0xFFFF that function 0 returns in AX. Each install takes over
  // from the one before.
  pc::InstallMouseDriver(0x0000);
  EXPECT_EQ(Call(0).ax, 0x0000);
  pc::InstallMouseDriver(0x1234);
  EXPECT_EQ(Call(0).ax, 0x1234);
}

}  // namespace
