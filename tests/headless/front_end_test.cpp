/*
 * Runs the whole program on a HeadlessFrontEnd whose console is a pair of temporary files, then
 * checks the exit code, the console text, the trace of calls and the closing picture. A test fills
 * in options first, builds the front end from them and passes it to Run, which collects the trace
 * in the fixture. The mouse position and the shown page are program-wide state, read after the run
 * has ended. The last test reads console lines without running the program.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "hosts/frontends/headless/headless_front_end.h"
#include "pc/graph.h"
#include "pc/mouse_driver.h"
#include "pc/ports.h"
#include "pc/tracing.h"
#include "program/app/main_procedure.h"
#include "program/app/program.h"
#include "string_trace_sink.h"

namespace headless {
namespace {

using namespace frontend;

// One run of the program on the headless front end, the console in a
// temporary file.
class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    in = std::tmpfile();
    out = std::tmpfile();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
  }
  void TearDown() override {
    std::fclose(in);
    std::fclose(out);
  }

  int Run(HeadlessFrontEnd& frontEnd) {
    frontEnd.SetTraceSink(&trace);
    const int code = RunProgram(frontEnd);
    // The sink belongs to the fixture, so the program-wide pointer to it must be cleared before
    // the fixture goes away.
    pc::SetTraceSink(nullptr);
    return code;
  }
  std::string Console() {
    // C streams need a flush or a seek between writing and reading; the rewind then makes the text
    // start at the first byte written.
    std::fflush(out);
    std::rewind(out);
    std::string text;
    for (int ch = 0; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
    return text;
  }
  size_t TraceCount(const std::string& line) const {
    size_t count = 0;
    // The newline in the search keeps a longer line that merely begins with the same text from
    // being counted.
    for (size_t at = 0; (at = trace.text.find(line + "\n", at)) != std::string::npos; ++at) {
      ++count;
    }
    return count;
  }

  std::FILE* in = nullptr;
  std::FILE* out = nullptr;
  pc::StringTraceSink trace;
  CaptureOptions options;
};

TEST_F(HeadlessRun, KeyIsPendingFromTheTestAfterTheChosenFrame) {
  for (const uint64_t frames : {1u, 4u}) {
    options.frames = frames;
    HeadlessFrontEnd frontEnd(options, {}, in, out);
    // The sink appends, so without this the second run's trace would follow the first one's and
    // the check of its start would see old text.
    trace.text.clear();
    EXPECT_EQ(Run(frontEnd), 0);
    EXPECT_EQ(frontEnd.KeyTests(), frames);
    EXPECT_EQ(TraceCount("ClearDevice"), frames + 1) << "one before the loop, one per frame";
    // The expected line is 21 characters long with its newline; 9 and 2 are the default adapter's
    // driver and mode.
    EXPECT_EQ(trace.text.substr(0, 21), "InitGraph 0 0 \"\" 9 2\n")
        << "the sink is in from the start";
  }
}

TEST_F(HeadlessRun, ScriptFeedsTheDriverAndAllThreeButtonsEndTheLoopEarly) {
  // 50 is far more than the script needs, so an end after frame 2 must come from the buttons.
  options.frames = 50;
  HeadlessFrontEnd frontEnd(options, {{0, 0, 100, 150}, {2, 7, 600, 340}}, in, out);
  EXPECT_EQ(Run(frontEnd), 0);
  EXPECT_EQ(TraceCount("CloseGraph"), 1u);
  // Either value may be written at a flip, so the two counts are added.
  EXPECT_EQ(TraceCount("OutPortW 03D4 800C") + TraceCount("OutPortW 03D4 000C"), 2u)
      << "read 2 is the one at the end of frame 2";
  EXPECT_EQ(Buttons, 7);
  EXPECT_EQ(MouseX, 600);
  EXPECT_EQ(MouseY, 340);
}

struct ResetCase {
  uint16_t answer;
  uint32_t from;
  const char* console;
  int exitCode;
};

TEST_F(HeadlessRun, ResetAnswerFailsTheChosenResetOnly) {
  // The program resets the mouse twice, and each reset has its own message on failure. A bad
  // answer from the third reset on is therefore never met, and that run ends with 0.
  const ResetCase cases[] = {
      {0x0000, 1, "Maustreiber nicht geladen!!!", 1},
      {0x1234, 1, "Maustreiber nicht geladen!!!", 1},
      {0x0000, 2, "Erste Zentorix-Demo\nMouse-Treiber nicht geladen !!!\n", 1},
      {0x0000, 3, "Erste Zentorix-Demo\n", 0},
      {0xFFFF, 1, "Erste Zentorix-Demo\n", 0},
  };
  for (const ResetCase& c : cases) {
    options.resetAnswer = c.answer;
    options.resetAnswerFrom = c.from;
    HeadlessFrontEnd frontEnd(options, {}, in, out);
    EXPECT_EQ(Run(frontEnd), c.exitCode) << c.answer << "," << c.from;
    EXPECT_EQ(Console().substr(0, std::string(c.console).size()), c.console);
    // The count is for one run: a failure at the first reset stops there with 1, while a failure
    // at the second has already made 2.
    EXPECT_EQ(pc::MouseDriver().resets, c.from == 1 && c.answer != 0xFFFF ? 1 : 2);
    std::fclose(out);  // a fresh console for the next case
    out = std::tmpfile();
  }
}

TEST_F(HeadlessRun, ClosingPictureIsThePageOnDisplayAfterTheLastFlip) {
  options.frames = 2;  // frame 2 draws "1" on page 0 and shows it
  HeadlessFrontEnd frontEnd(options, {}, in, out);
  frontEnd.SetCapture(true);
  ASSERT_EQ(Run(frontEnd), 0);
  ASSERT_TRUE(frontEnd.ClosingPicture().has_value());
  const Picture& picture = *frontEnd.ClosingPicture();
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 350);
  EXPECT_EQ(pc::CrtShownPage(), 0);
  // The two pages must differ, or a capture of the wrong page would pass unnoticed.
  EXPECT_EQ(picture.indices, CapturePage(pc::ViewScreen(0)).indices);
  EXPECT_NE(picture.indices, CapturePage(pc::ViewScreen(1)).indices);
}

TEST_F(HeadlessRun, NoPictureWhenTheGraphicsCloseBeforeAnyFrame) {
  options.adapter.detectedDriver = 3;  // refused: the graphics close right after detection
  options.adapter.detectedMode = 1;
  HeadlessFrontEnd frontEnd(options, {}, in, out);
  frontEnd.SetCapture(true);
  EXPECT_EQ(Run(frontEnd), 1);
  EXPECT_EQ(TraceCount("CloseGraph"), 1u);
  EXPECT_FALSE(frontEnd.ClosingPicture().has_value());
}

// A line ends at Enter; text that the end of input cuts off before one is
// still handed over, but as the end: no Enter echoed a line end.
TEST_F(HeadlessRun, ConsoleLineEndsAtEnterOrAtTheEndOfInput) {
  std::fputs("first\r\nsecond", in);
  std::rewind(in);
  HeadlessFrontEnd frontEnd(options, {}, in, out);
  std::string line;
  ASSERT_TRUE(frontEnd.ConsoleReadLine(line));
  EXPECT_EQ(line, "first");
  // The carriage return and newline were taken as one line end; otherwise this read would give an
  // empty line.
  EXPECT_FALSE(frontEnd.ConsoleReadLine(line));
  EXPECT_EQ(line, "second");
  // The string is emptied at the end of input, so "second" is not handed over twice.
  EXPECT_FALSE(frontEnd.ConsoleReadLine(line));
  EXPECT_EQ(line, "");
}

}  // namespace
}  // namespace headless
