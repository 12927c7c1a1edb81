/*
 * Tests the mouse module against the simulated driver: the presence test, the reset, the module's
 * start and the reading of position and buttons. The presence test looks at the interrupt vector,
 * and the reset's answer then decides whether the driver counts as working. Tests of the module's
 * start call Start first and then MouseModuleInit, which either sets up the driver or prints a
 * message, waits for a line and halts.
 */
#include "program/mouse/mouse.h"

#include <gtest/gtest.h>

#include "fake_front_end.h"
#include "pc/console.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"

namespace {

class MouseModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine(&frontEnd);
    ResetMouseState();
  }
  // Not part of SetUp, so that a test can first choose whether the front end has a mouse driver.
  void Start() { pc::GraphModuleInit(); }

  FakeFrontEnd frontEnd;
};

TEST_F(MouseModuleTest, NoDriverCasesFailThePresenceTestWithoutCallingTheDriver) {
  const pc::NoMouseDriver cases[] = {pc::NoMouseDriver::kSegmentZero,
                                     pc::NoMouseDriver::kOffsetZero, pc::NoMouseDriver::kIret};
  for (const auto how : cases) {
    pc::InstallNoMouseDriver(how);
    EXPECT_FALSE(MouseInstalled());
    EXPECT_FALSE(ResetMouse());
    // Zero resets show that ResetMouse checks the vector before it calls through it.
    EXPECT_EQ(pc::MouseDriver().resets, 0);
  }
}

TEST_F(MouseModuleTest, OnlyAResetAnsweredWithFfffCounts) {
  // FFFEh is one short of the right answer, so a test for merely nonzero would fail here.
  // MouseInstalled still holds for each answer, as it does not depend on the reset.
  for (const uint16_t answer : {uint16_t{0x0000}, uint16_t{0x0001}, uint16_t{0xFFFE}}) {
    pc::InstallMouseDriver(answer);
    EXPECT_TRUE(MouseInstalled());
    EXPECT_FALSE(ResetMouse());
  }
  pc::InstallMouseDriver(0xFFFF);
  EXPECT_TRUE(ResetMouse());
}

TEST_F(MouseModuleTest, ModuleStartInstallsTheArrowAndTheRatioThroughMemory) {
  Start();
  MouseModuleInit();
  const auto& d = pc::MouseDriver();
  EXPECT_EQ(d.resets, 1);
  EXPECT_EQ(d.hotX, -1);
  EXPECT_EQ(d.hotY, -1);
  const uint16_t screen[16] = {0x9FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F, 0x803F,
                               0x801F, 0x800F, 0x80FF, 0x887F, 0x987F, 0xFC3F, 0xFC3F, 0xFEFF};
  const uint16_t cursor[16] = {0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00, 0x3F00, 0x3F80,
                               0x3FC0, 0x3FE0, 0x3E00, 0x2300, 0x0300, 0x0180, 0x0180, 0x0000};
  for (int row = 0; row < 16; ++row) {
    // The masks are compared word by word, one word for each of the cursor's 16 rows.
    EXPECT_EQ(d.screenMask[row], screen[row]) << "row " << row;
    EXPECT_EQ(d.cursorMask[row], cursor[row]) << "row " << row;
  }
  EXPECT_EQ(d.mickeysX, 8);
  EXPECT_EQ(d.mickeysY, 8);
  EXPECT_FALSE(d.cursorVisible);
  EXPECT_EQ(MouseRegs.es, pc::kProgramStackSegment) << "ES:DX named the copy on the stack";
}

TEST_F(MouseModuleTest, ModuleStartWithoutDriverSaysSoWaitsForEnterAndEnds) {
  frontEnd.mouseInstalled = false;
  // One line is enough: the module reads once, whatever the line holds.
  frontEnd.input = {"anything"};
  Start();
  try {
    MouseModuleInit();
    FAIL();
  } catch (const pc::Halt& halt) {
    EXPECT_EQ(halt.code, 1);
  }
  EXPECT_EQ(frontEnd.output, "Maustreiber nicht geladen!!!") << "the Enter's echo ends the line";
  EXPECT_EQ(frontEnd.linesRead, 1);
  EXPECT_TRUE(frontEnd.input.empty()) << "the line was read and discarded";
}

TEST_F(MouseModuleTest, ModuleStartWithoutDriverEndsTheLineWhenTheInputEndsInstead) {
  frontEnd.mouseInstalled = false;
  // No input is queued here, so there is no Enter to echo and the module writes the line end
  // itself.
  Start();
  EXPECT_THROW(MouseModuleInit(), pc::Halt);
  EXPECT_EQ(frontEnd.output, "Maustreiber nicht geladen!!!\n");
  EXPECT_EQ(frontEnd.linesRead, 1);
}

TEST_F(MouseModuleTest, ReadMouseTakesTheRegistersUnchangedAndOnlySetsAxToDx) {
  Start();
  frontEnd.samples = {MouseAt(5, 639, 0)};
  // Marks two registers that the call has no use for, to show that it leaves them as they were.
  MouseRegs.si = 0x1234;
  MouseRegs.ds = 0x4321;
  uint16_t buttons = 0;
  int16_t x = 0;
  int16_t y = 0;
  ReadMouse(buttons, x, y);
  // 5 is left (1) and middle (4) together, passed on without masking.
  EXPECT_EQ(buttons, 5);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(MouseRegs.si, 0x1234);
  EXPECT_EQ(MouseRegs.ds, 0x4321);
}

}  // namespace
