/*
 * Passes argument lists through Parse to ParseCaptureOptions and checks the result without running
 * a capture. On a good line ok is set and options holds the values; on a bad one ok is false and
 * error holds one line of text. The tables of good lines assert ok before they read a value, so
 * that a failure prints the parser's own reason. Refused lines share one table that pins their
 * exact messages, and the last test reads the help text.
 */
#include "hosts/frontends/headless/capture_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace headless {
namespace {

// Taking the vector by value lets a test write a braced list at the call. The vector is gone when
// the result is read, but the views point at string literals, which last as long as the program.
OptionsResult Parse(std::vector<std::string_view> args) {
  return ParseCaptureOptions(args);
}

TEST(HeadlessOptions, NoArgumentsRunOneFrameWithAWorkingMouseAndVga) {
  const OptionsResult r = Parse({});
  ASSERT_TRUE(r.ok) << r.error;
  const CaptureOptions& o = r.options;
  EXPECT_FALSE(o.help);
  // An empty optional keeps "not given" apart from a number; the parser fills in no count.
  EXPECT_FALSE(o.frames.has_value());
  EXPECT_TRUE(o.inputPath.empty() && o.tracePath.empty() && o.pngPath.empty());
  EXPECT_TRUE(o.mouseInstalled);
  // 0xFFFF is the answer that lets a run get past its mouse resets; front_end_test.cpp shows
  // 0x0000 and 0x1234 ending one.
  EXPECT_EQ(o.resetAnswer, 0xFFFF);
  EXPECT_TRUE(o.adapter.present);
  EXPECT_EQ(o.adapter.detectedDriver, 9);
  EXPECT_EQ(o.adapter.detectedMode, 2);
  EXPECT_TRUE(o.adapter.egaModeWorks);
}

TEST(HeadlessOptions, ValueFollowsAsNextArgumentOrAfterEquals) {
  const OptionsResult r =
      Parse({"--frames", "12", "--input=in.txt", "--trace", "t.txt", "--png=a=b.png"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.options.frames, 12u);
  EXPECT_EQ(r.options.inputPath, "in.txt");
  EXPECT_EQ(r.options.tracePath, "t.txt");
  // The split is at the first equals sign, so "--png=a=b.png" gives the name "a=b.png" and a file
  // name may hold more of them.
  EXPECT_EQ(r.options.pngPath, "a=b.png");
  EXPECT_EQ(r.options.view, frontend::StereoView::kAnaglyph);
  EXPECT_EQ(Parse({"--view=cross-eye"}).options.view, frontend::StereoView::kCrossEye);
}

TEST(HeadlessOptions, GifFramesAreARangeOpenOrClosedOrOneFrame) {
  // Both ends belong to the range, so "4-4" is one frame and not an empty range, and "7" is short
  // for "7-7". An open end is stored as UINT64_MAX, which no frame number can pass.
  const struct {
    const char* value;
    FrameRange range;
  } cases[] = {
      {"3-9", {3, 9}},
      {"3-", {3, UINT64_MAX}},
      {"7", {7, 7}},
      {"4-4", {4, 4}},
  };
  for (const auto& c : cases) {
    const OptionsResult r = Parse({"--gif", "a.gif", "--gif-frames", c.value});
    ASSERT_TRUE(r.ok) << c.value << ": " << r.error;
    EXPECT_EQ(r.options.gifPath, "a.gif");
    EXPECT_EQ(r.options.gifFrames, c.range) << c.value;
  }
  EXPECT_EQ(Parse({"--gif", "a.gif"}).options.gifFrames, FrameRange{});
}

TEST(HeadlessOptions, FramesTakeTheWholeSixtyThreeBitRange) {
  // This is 2^63-1, the largest count taken. The next number, 9223372036854775808, would still fit
  // a uint64_t but is refused in the table of errors below.
  const OptionsResult r = Parse({"--frames", "9223372036854775807"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.options.frames, 9223372036854775807u);
}

TEST(HeadlessOptions, NoMouseChoosesHowTheVectorLooks) {
  // The bare option means the same as segment0; the other two looks have to be named.
  const struct {
    const char* arg;
    pc::NoMouseDriver how;
  } cases[] = {
      {"--no-mouse", pc::NoMouseDriver::kSegmentZero},
      {"--no-mouse=segment0", pc::NoMouseDriver::kSegmentZero},
      {"--no-mouse=offset0", pc::NoMouseDriver::kOffsetZero},
      {"--no-mouse=iret", pc::NoMouseDriver::kIret},
  };
  for (const auto& c : cases) {
    const OptionsResult r = Parse({c.arg});
    ASSERT_TRUE(r.ok) << c.arg << ": " << r.error;
    EXPECT_FALSE(r.options.mouseInstalled) << c.arg;
    EXPECT_EQ(r.options.noMouse, c.how) << c.arg;
  }
}

TEST(HeadlessOptions, ResetAnswerIsAHexWordFromAChosenReset) {
  // The answer is hexadecimal with or without 0x, in either case of letters, and the reset number
  // after the comma is decimal and 1 when left out. So "FfFf,7" is 0xFFFF from the seventh reset
  // and "0" is 0x0000 from the first. 2147483647 is the highest reset number; one more is refused.
  const struct {
    const char* value;
    uint16_t answer;
    uint32_t from;
  } cases[] = {
      {"0", 0x0000, 1},    {"0,2", 0x0000, 2},    {"0x1234", 0x1234, 1},
      {"fffe", 0xFFFE, 1}, {"FfFf,7", 0xFFFF, 7}, {"0X00a0,2147483647", 0x00A0, 2147483647},
  };
  for (const auto& c : cases) {
    const OptionsResult r = Parse({"--mouse-reset-answer", c.value});
    ASSERT_TRUE(r.ok) << c.value << ": " << r.error;
    // The answer has to come from a driver, so this option leaves the mouse installed and is
    // refused together with --no-mouse.
    EXPECT_TRUE(r.options.mouseInstalled);
    EXPECT_EQ(r.options.resetAnswer, c.answer) << c.value;
    EXPECT_EQ(r.options.resetAnswerFrom, c.from) << c.value;
  }
}

TEST(HeadlessOptions, AdapterCodeComesWithTheModeDetectionWouldReport) {
  // The user gives the driver code alone and the parser adds the mode: 2 for code 9, 1 for 3 and
  // 4, and 0 for 7 and 32767. The last is the largest int16_t, so a higher code could not be
  // stored.
  const struct {
    const char* code;
    int16_t driver;
    int16_t mode;
  } cases[] = {{"9", 9, 2}, {"4", 4, 1}, {"3", 3, 1}, {"7", 7, 0}, {"32767", 32767, 0}};
  for (const auto& c : cases) {
    const OptionsResult r = Parse({"--adapter", c.code});
    ASSERT_TRUE(r.ok) << c.code << ": " << r.error;
    EXPECT_EQ(r.options.adapter.detectedDriver, c.driver);
    EXPECT_EQ(r.options.adapter.detectedMode, c.mode) << c.code;
    EXPECT_TRUE(r.options.adapter.present);
  }
}

TEST(HeadlessOptions, DisplayFailuresSetTheirAdapterFields) {
  const OptionsResult noDisplay = Parse({"--no-display"});
  ASSERT_TRUE(noDisplay.ok) << noDisplay.error;
  EXPECT_FALSE(noDisplay.options.adapter.present);
  // Each of the two options clears its own flag and leaves the other at its default. Giving both
  // is an error.
  EXPECT_TRUE(noDisplay.options.adapter.egaModeWorks);

  const OptionsResult noEga = Parse({"--no-ega-mode"});
  ASSERT_TRUE(noEga.ok) << noEga.error;
  EXPECT_TRUE(noEga.options.adapter.present);
  EXPECT_FALSE(noEga.options.adapter.egaModeWorks);
}

TEST(HeadlessOptions, HelpLongOrShortWinsOverTheOtherOptionsOfAGoodLine) {
  // Help wins over good options but hides no bad ones: the table below refuses "--help --bogus" in
  // either order. The outer vector is a temporary that the range-for keeps alive until the loop
  // ends.
  for (const std::vector<std::string_view>& args : std::vector<std::vector<std::string_view>>{
           {"--help"}, {"-h"}, {"--frames", "2", "--help"}, {"-h", "--no-display"}}) {
    const OptionsResult r = Parse(args);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.help);
  }
  // A closing "--" with nothing after it is accepted; an argument after it would be an error.
  const OptionsResult version = Parse({"--no-display", "--version", "--"});
  ASSERT_TRUE(version.ok) << version.error;
  EXPECT_TRUE(version.options.version);
}

struct Rejection {
  std::vector<std::string_view> args;
  std::string error;
};

TEST(HeadlessOptions, EveryUsageErrorIsOneLineNamingTheOption) {
  // The messages follow some rules that a change to the parser must keep. An empty value counts as
  // missing. "--png" is not taken as the value of --trace, while "-1" is taken as the value of
  // --frames and then refused. -h is reported as --help and counts as the same option, so "--help
  // -h" is a repeat. An unknown option is named without its "=1". In a conflict the same option is
  // named wherever it stands: --adapter is blamed although --no-display came first.
  const Rejection cases[] = {
      {{"--frames"}, "--frames: missing value"},
      {{"--frames="}, "--frames: missing value"},
      {{"--trace", "--png", "p.png"}, "--trace: missing value"},
      {{"--input", ""}, "--input: missing value"},
      {{"--frames", "0"}, "--frames: expected a frame count from 1 to 2^63-1, got '0'"},
      {{"--frames", "-1"}, "--frames: expected a frame count from 1 to 2^63-1, got '-1'"},
      {{"--frames", "+3"}, "--frames: expected a frame count from 1 to 2^63-1, got '+3'"},
      {{"--frames", "3x"}, "--frames: expected a frame count from 1 to 2^63-1, got '3x'"},
      {{"--frames", " 3"}, "--frames: expected a frame count from 1 to 2^63-1, got ' 3'"},
      {{"--frames", "9223372036854775808"},
       "--frames: expected a frame count from 1 to 2^63-1, got '9223372036854775808'"},
      {{"--frames", "99999999999999999999999"},
       "--frames: expected a frame count from 1 to 2^63-1, got "
       "'99999999999999999999999'"},
      {{"--frames=1", "--frames=2"}, "--frames: given more than once"},
      {{"--no-mouse", "--no-mouse=iret"}, "--no-mouse: given more than once"},
      {{"--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--bogus=1"}, "unknown option '--bogus' (see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {{"-"}, "unexpected argument '-' (see --help)"},
      {{"--", "--help"}, "unexpected argument '--help' (see --help)"},
      {{"--frames", "2", "--", "out.png"}, "unexpected argument 'out.png' (see --help)"},
      {{"--help", "extra"}, "unexpected argument 'extra' (see --help)"},
      {{"--help", "--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--bogus", "--help"}, "unknown option '--bogus' (see --help)"},
      {{"--help", "-h"}, "--help: given more than once"},
      {{"-h=1"}, "--help: takes no value"},
      {{"out.png"}, "unexpected argument 'out.png' (see --help)"},
      {{"--help=yes"}, "--help: takes no value"},
      {{"--no-display=1"}, "--no-display: takes no value"},
      {{"--no-mouse=seg"}, "--no-mouse: expected segment0, offset0 or iret, got 'seg'"},
      {{"--mouse-reset-answer", "12345"},
       "--mouse-reset-answer: expected HEX[,FROM]: a hex word and a reset number of 1 or more, "
       "got '12345'"},
      {{"--mouse-reset-answer", "0,0"},
       "--mouse-reset-answer: expected HEX[,FROM]: a hex word and a reset number of 1 or more, "
       "got '0,0'"},
      {{"--mouse-reset-answer", "0,"},
       "--mouse-reset-answer: expected HEX[,FROM]: a hex word and a reset number of 1 or more, "
       "got '0,'"},
      {{"--mouse-reset-answer", "0x"},
       "--mouse-reset-answer: expected HEX[,FROM]: a hex word and a reset number of 1 or more, "
       "got '0x'"},
      {{"--mouse-reset-answer", "g"},
       "--mouse-reset-answer: expected HEX[,FROM]: a hex word and a reset number of 1 or more, "
       "got 'g'"},
      {{"--mouse-reset-answer", "0,2147483648"},
       "--mouse-reset-answer: expected HEX[,FROM]: a hex word and a reset number of 1 or more, "
       "got '0,2147483648'"},
      {{"--adapter", "0"}, "--adapter: expected a driver code from 1 to 32767, got '0'"},
      {{"--adapter", "32768"}, "--adapter: expected a driver code from 1 to 32767, got '32768'"},
      {{"--mouse-reset-answer", "0", "--no-mouse"},
       "--mouse-reset-answer: cannot be used with --no-mouse"},
      {{"--no-display", "--adapter", "4"}, "--adapter: cannot be used with --no-display"},
      {{"--no-ega-mode", "--no-display"}, "--no-ega-mode: cannot be used with --no-display"},
      {{"--gif-frames", "2-5"}, "--gif-frames: needs --gif"},
      {{"--view", "Left"},
       "--view: expected anaglyph, left, right, side-by-side, side-by-side-half, cross-eye, "
       "wiggle, got 'Left'"},
      {{"--view="}, "--view: missing value"},
      {{"--gif", "a.gif", "--gif-frames", "5-3"},
       "--gif-frames: expected FIRST-LAST, FIRST- or N, frames from 1, LAST >= FIRST, got '5-3'"},
      {{"--gif", "a.gif", "--gif-frames", "0-3"},
       "--gif-frames: expected FIRST-LAST, FIRST- or N, frames from 1, LAST >= FIRST, got '0-3'"},
      {{"--gif", "a.gif", "--gif-frames=-3"},
       "--gif-frames: expected FIRST-LAST, FIRST- or N, frames from 1, LAST >= FIRST, got '-3'"},
  };
  for (const Rejection& c : cases) {
    const OptionsResult r = Parse(c.args);
    // The expected message labels the case, since the arguments themselves are not printed.
    EXPECT_FALSE(r.ok) << c.error;
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(HeadlessOptions, ControlCharactersInAValueCannotBreakTheMessageLine) {
  // Bytes that would break the line or steer a terminal come back as a backslash, an x and two hex
  // digits: the newline becomes the four characters \x0A, while the digits 1 and 2 stay as typed.
  // The escape byte stands last in the literal because a hex escape in C++ swallows any hex digits
  // after it.
  const OptionsResult r = Parse({"--frames", "1\n2\r\x1b"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "--frames: expected a frame count from 1 to 2^63-1, got '1\\x0A2\\x0D\\x1B'");
}

TEST(HeadlessOptions, HelpExplainsEveryOptionAndTheScriptFormat) {
  const std::string help(HelpText());
  // The last entry starts with a newline and two spaces, so it matches an entry of the exit status
  // list and not a 70 inside a sentence.
  for (const char* name : {"--frames N",
                           "--input FILE",
                           "--trace FILE",
                           "--png FILE",
                           "--gif FILE",
                           "--gif-frames FIRST-LAST",
                           "--view NAME",
                           "--help",
                           "--no-mouse[=HOW]",
                           "segment0",
                           "offset0",
                           "iret",
                           "--mouse-reset-answer HEX[,FROM]",
                           "--no-display",
                           "--adapter CODE",
                           "--no-ega-mode",
                           "-h, --help",
                           "<read> <buttons> <x> <y>",
                           "Exit status",
                           "\n  70 "}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
  EXPECT_NE(help.find("\n  --version "), std::string::npos);
  EXPECT_NE(help.find("\"--\" ends the options"), std::string::npos);
  size_t start = 0;
  // Here end is the newline that closes the line beginning at start, so their difference is the
  // length without the newline: "ab\ncd\n" gives 2-0 and then 5-3. At 79 characters a line fits an
  // 80-column terminal without wrapping.
  for (size_t end = help.find('\n'); end != std::string::npos;
       start = end + 1, end = help.find('\n', start)) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace headless
