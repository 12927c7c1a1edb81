/*
 * Checks the basic services of the simulated PC one at a time: console text, key polling, program
 * halt, memory addressing, stack blocks and the interrupt flag. The fixture resets the machine
 * before each test, so no test relies on what another left behind. The fake front end is both ends
 * of the console: tests script its input or keys first, then call the pc functions and compare
 * what they return or what the front end collected.
 */
#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "pc/console.h"
#include "pc/interrupts.h"
#include "pc/memory.h"

namespace {

class MachineBasicsTest : public MachineTest {};

TEST_F(MachineBasicsTest, WritesWithAndWithoutLineEnd) {
  pc::Write("Maus");
  pc::WriteLn("treiber");
  pc::WriteLn();
  EXPECT_EQ(frontEnd.output, "Maustreiber\n\n");
}

// The Enter of a line read is echoed by whoever typed it, not by the program;
// where the input ends without one, the console writes the line end itself.
TEST_F(MachineBasicsTest, ReadLnWritesALineEndOnlyWhereTheInputEndsWithoutEnter) {
  struct Case {
    const char* what;
    std::deque<std::string> input;
    bool endsWithoutEnter;
    const char* line;
    const char* output;
  };
  const Case cases[] = {
      {"a line ended by Enter", {"hello"}, false, "hello", "Wait:"},
      {"an empty line ended by Enter", {""}, false, "", "Wait:"},
      {"the input has ended", {}, false, "", "Wait:\n"},
      {"a line cut off by the end of input", {"hel"}, true, "hel", "Wait:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Output piles up over the cases of this one test, so it is emptied before each prompt.
    frontEnd.output.clear();
    frontEnd.input = c.input;
    frontEnd.inputEndsWithoutEnter = c.endsWithoutEnter;
    pc::Write("Wait:");
    EXPECT_EQ(pc::ReadLn(), c.line);
    EXPECT_EQ(frontEnd.output, c.output);
  }
}

TEST_F(MachineBasicsTest, KeyPressedLeavesTheKeyPending) {
  // The first poll finds nothing and the second finds the key. The third shows that polling does
  // not consume it.
  frontEnd.keyAtCall = 2;
  EXPECT_FALSE(pc::KeyPressed());
  EXPECT_TRUE(pc::KeyPressed());
  EXPECT_TRUE(pc::KeyPressed());
}

TEST_F(MachineBasicsTest, HaltCarriesTheExitCode) {
  try {
    pc::HaltProgram(7);
    // Reached only if HaltProgram returns, which it must not: it leaves by throwing.
    FAIL();
  } catch (const pc::Halt& halt) {
    EXPECT_EQ(halt.code, 7);
  }
}

TEST_F(MachineBasicsTest, MemoryIsLittleEndianAndWrapsAtOneMegabyte) {
  // 0x1234:0x0010 is linear 0x12350, where the low byte 0xEF goes. The high byte lands at 0x12351,
  // which is also 0x1235:0x0001.
  pc::PokeW(0x1234, 0x0010, 0xBEEF);
  EXPECT_EQ(pc::PeekB(0x1234, 0x0010), 0xEF);
  EXPECT_EQ(pc::PeekB(0x1235, 0x0001), 0xBE) << "segment:offset pairs alias";
  // 0xFFFF0 + 0x10 is 0x100000, one past the last byte, so the address wraps to 0.
  pc::PokeB(0xFFFF, 0x0010, 0x5A);
  EXPECT_EQ(pc::PeekB(0x0000, 0x0000), 0x5A);
}

TEST_F(MachineBasicsTest, StackBlocksNestAndAreGivenBack) {
  pc::FarPtr outer;
  {
    pc::ScopedStackBlock a(68);
    outer = a.Address();
    pc::ScopedStackBlock b(4);
    // The stack grows downwards: the inner block of 4 bytes lies directly below the outer one.
    EXPECT_EQ(b.Address().offset, outer.offset - 4);
  }
  pc::ScopedStackBlock again(68);
  EXPECT_EQ(again.Address().offset, outer.offset);
}

TEST_F(MachineBasicsTest, InterruptFlagFollowsDisableAndEnable) {
  pc::DisableInterrupts();
  EXPECT_FALSE(pc::InterruptsEnabled());
  // 0x0200 is bit 9 of the flags, the interrupt enable flag.
  EXPECT_EQ(pc::CpuFlags() & 0x0200, 0);
  pc::EnableInterrupts();
  EXPECT_TRUE(pc::InterruptsEnabled());
  EXPECT_EQ(pc::CpuFlags() & 0x0200, 0x0200);
}

}  // namespace
