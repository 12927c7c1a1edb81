/*
 * Checks how the demo's command line becomes options or a one-line error, and how window and
 * picture sizes follow from the desktop and the page. Parse feeds an argument list to the parser,
 * and the tests read either the options or the error, depending on ok. The size tests are tables
 * of worked cases for two functions: FirstWindowSize picks the window's opening size, and
 * SquarePixelRect places the unstretched page inside an output.
 */
#include "hosts/shared/desktop/demo_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/shared/picture/layout.h"

namespace frontend {
namespace {

// Taking a vector lets the tests write braced lists. It is gone on return, but the arguments view
// string literals or the case tables, which outlive the result.
DemoOptionsResult Parse(std::vector<std::string_view> args) {
  return ParseDemoOptions(args);
}

TEST(DemoOptions, NoArgumentsIsThePlainWindow) {
  const DemoOptionsResult r = Parse({});
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.options.fullscreen);
  EXPECT_FALSE(r.options.windowSize);
  EXPECT_FALSE(r.options.squarePixels);
  EXPECT_TRUE(r.options.recordPath.empty());
  EXPECT_TRUE(r.options.screenshotPath.empty());
}

TEST(DemoOptions, ValuesFollowAsTheNextArgumentOrAfterEquals) {
  const DemoOptionsResult r =
      Parse({"--size=1024x768", "--square-pixels", "--record", "s.mouse", "--screenshot=s.png"});
  // ASSERT and not EXPECT, because windowSize is dereferenced below and may be empty after a
  // failed parse.
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(r.options.windowSize);
  EXPECT_EQ(*r.options.windowSize, (Size{1024, 768}));
  EXPECT_TRUE(r.options.squarePixels);
  EXPECT_EQ(r.options.recordPath, "s.mouse");
  EXPECT_EQ(r.options.screenshotPath, "s.png");
  // No --view was given on that line, so this is the default.
  EXPECT_EQ(r.options.view, StereoView::kAnaglyph);
  EXPECT_EQ(Parse({"--view", "wiggle"}).options.view, StereoView::kWiggle);

  // --scale fills the same windowSize as --size, in multiples of 640x480: 3 gives 1920x1440. That
  // is why the two exclude each other.
  const DemoOptionsResult scaled = Parse({"--scale", "3"});
  ASSERT_TRUE(scaled.ok);
  EXPECT_EQ(*scaled.options.windowSize, (Size{1920, 1440}));
}

// Help does not excuse a bad line: "-h --bogus" and "--help --scale 0" are still errors, as the
// table of bad arguments shows.
TEST(DemoOptions, HelpLongOrShortWinsOverTheOtherOptionsOfAGoodLine) {
  for (const std::vector<std::string_view>& args : std::vector<std::vector<std::string_view>>{
           {"--help"}, {"-h"}, {"--fullscreen", "--help"}, {"-h", "--scale", "2"}}) {
    const DemoOptionsResult r = Parse(args);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.help);
  }
}

// GNU's conventions: --version as --help is, and "--" ends the options
// (neither program takes a word after them).
TEST(DemoOptions, VersionAsHelpIsAndTheDoubleDashEndsTheOptions) {
  for (const std::vector<std::string_view>& args : std::vector<std::vector<std::string_view>>{
           {"--version"}, {"--fullscreen", "--version"}, {"--version", "--"}}) {
    const DemoOptionsResult r = Parse(args);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.version);
    EXPECT_FALSE(r.options.help);
  }
  // Options before the double dash keep their effect, and a line with nothing else is a good one.
  const DemoOptionsResult ended = Parse({"--fullscreen", "--"});
  ASSERT_TRUE(ended.ok) << ended.error;
  EXPECT_TRUE(ended.options.fullscreen);
  EXPECT_FALSE(ended.options.version);
  EXPECT_TRUE(Parse({"--"}).ok);
}

// The help is made from the options' table: every option with its value, in
// lines that fit a terminal, the exit codes with it.
TEST(DemoOptions, HelpListsEveryOptionInLinesOfAtMost79Columns) {
  const std::string help(DemoHelpText());
  // The leading newline and two spaces tie each entry to the start of a line, and the closing
  // space keeps a longer name from matching.
  for (const char* entry : {"\n  --fullscreen ", "\n  --size WxH ", "\n  --scale N ",
                            "\n  --square-pixels ", "\n  --record FILE ", "\n  --screenshot FILE ",
                            "\n  --view NAME ", "\n  -h, --help ", "\n  --version ", "\n  70 "}) {
    EXPECT_NE(help.find(entry), std::string::npos) << entry;
  }
  size_t start = 0;
  // end is the newline that closes the line and start the character after the previous one, so end
  // - start is the length without the newline. The step moves start first, then searches from
  // there.
  for (size_t end = help.find('\n'); end != std::string::npos;
       start = end + 1, end = help.find('\n', start)) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

TEST(DemoOptions, BadArgumentsGiveOneLineNamingThem) {
  struct Case {
    std::vector<std::string_view> args;
    std::string message;
  };
  // The whole message is compared. A word that starts with dashes is not taken as a value, so
  // "--record --fullscreen" lacks one. Numbers are bare digits in range: a sign, a fraction or a
  // number too big for 32 bits is refused, not wrapped or cut. A newline in the argument comes
  // back as \x0A, which keeps the message on one line. After "--" even a second "--" is an
  // unexpected word.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {{"--help", "extra"}, "unexpected argument 'extra' (see --help)"},
      {{"--", "--fullscreen"}, "unexpected argument '--fullscreen' (see --help)"},
      {{"--", "--"}, "unexpected argument '--' (see --help)"},
      {{"--version", "--version"}, "--version: given more than once"},
      {{"--version=1"}, "--version: takes no value"},
      {{"-h", "--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--help", "--scale", "0"}, "--scale: expected a whole number from 1 to 16, got '0'"},
      {{"file.mouse"}, "unexpected argument 'file.mouse' (see --help)"},
      {{"--size"}, "--size: missing value"},
      {{"--view", "3d"},
       "--view: expected anaglyph, left, right, side-by-side, side-by-side-half, cross-eye, "
       "wiggle, got '3d'"},
      {{"--record", "--fullscreen"}, "--record: missing value"},
      {{"--screenshot="}, "--screenshot: missing value"},
      {{"--fullscreen=yes"}, "--fullscreen: takes no value"},
      {{"--size", "640"}, "--size: expected WIDTHxHEIGHT, each from 64 to 16384, got '640'"},
      {{"--size", "640x"}, "--size: expected WIDTHxHEIGHT, each from 64 to 16384, got '640x'"},
      {{"--size", "0x480"}, "--size: expected WIDTHxHEIGHT, each from 64 to 16384, got '0x480'"},
      {{"--size", "+640x480"},
       "--size: expected WIDTHxHEIGHT, each from 64 to 16384, got '+640x480'"},
      {{"--size", "640x480x2"},
       "--size: expected WIDTHxHEIGHT, each from 64 to 16384, got '640x480x2'"},
      {{"--size", "99999999999x480"},
       "--size: expected WIDTHxHEIGHT, each from 64 to 16384, got '99999999999x480'"},
      {{"--size", "640\nx480"},
       "--size: expected WIDTHxHEIGHT, each from 64 to 16384, got '640\\x0Ax480'"},
      {{"--scale", "0"}, "--scale: expected a whole number from 1 to 16, got '0'"},
      {{"--scale", "1.5"}, "--scale: expected a whole number from 1 to 16, got '1.5'"},
      {{"--size", "800x600", "--size", "640x480"}, "--size: given more than once"},
      {{"--size", "800x600", "--scale", "2"}, "--scale: cannot be used with --size"},
      {{"--fullscreen", "--scale", "2"}, "--scale: cannot be used with --fullscreen"},
  };
  for (const Case& c : cases) {
    const DemoOptionsResult r = Parse(c.args);
    EXPECT_FALSE(r.ok) << c.message;
    EXPECT_EQ(r.error, c.message);
  }
}

TEST(FirstWindowSize, FitsTheUsableDesktopKeepingItsShape) {
  struct Case {
    // Empty when no size was asked for; the size is then chosen from the desktop alone.
    std::optional<Size> requested;
    bool square;
    Size usable;
    Size expected;
  };
  // Without a request the largest whole multiple wins: 1920x1040 takes 2x, as 3x is 1440 high.
  // Below 1x the size shrinks by the tighter side and drops fractions: 600x400 gives 400 / 480 *
  // 640 = 533. A request that is too big shrinks in its own shape, even with square pixels:
  // 2560x1920 becomes 1386x1040. 16384x64 would shrink to 7 rows, so the height is held at 64, but
  // never above the desktop's own side.
  const Case cases[] = {
      {{}, false, {1920, 1040}, {1280, 960}},  // the largest whole multiple of 640x480
      {{}, false, {1366, 728}, {640, 480}},
      {{}, false, {600, 400}, {533, 400}},  // a desktop smaller than 1x: smaller, still 4:3
      {{}, false, {320, 1000}, {320, 240}},
      {{}, false, {0, 0}, {640, 480}},        // unknown desktop
      {{}, true, {1920, 1040}, {1280, 700}},  // square pixels: 3x640x350 is too tall
      {{}, true, {1920, 1080}, {1920, 1050}},
      {{}, true, {1366, 728}, {1280, 700}},
      {{}, true, {500, 500}, {500, 273}},
      {Size{800, 800}, false, {1920, 1040}, {800, 800}},  // --size as asked when it fits
      {Size{2560, 1920}, false, {1920, 1040}, {1386, 1040}},
      {Size{4000, 500}, true, {1920, 1040}, {1920, 240}},
      // Scaled down, no side goes below the shortest that --size allows.
      {Size{16384, 64}, false, {1920, 1040}, {1920, 64}},
      {Size{64, 16384}, false, {1920, 1040}, {64, 1040}},
      {Size{16384, 64}, false, {40, 30}, {40, 30}},  // a desktop smaller than that
  };
  for (const Case& c : cases) {
    const Size got = FirstWindowSize(c.requested, c.square, c.usable);
    EXPECT_EQ(got.w, c.expected.w) << c.usable.w << "x" << c.usable.h;
    EXPECT_EQ(got.h, c.expected.h) << c.usable.w << "x" << c.usable.h;
  }
}

TEST(SquarePixelRect, IsTheLargestWholeMultipleCentred) {
  struct Case {
    Size output;
    Rect expected;
  };
  // The tighter side sets the factor: 2000x720 has width for 3x but height for 2x, so 1280x700
  // with bars of 360 and 10. An odd remainder leaves the smaller half above: 240 - 175 = 65 puts
  // the page at y = 32. An empty output gives an empty rectangle.
  const Case cases[] = {
      {{640, 350}, {0, 0, 640, 350}},
      {{1024, 768}, {192, 209, 640, 350}},  // 2x is too wide: 1x, bars all round
      {{1280, 700}, {0, 0, 1280, 700}},
      {{1920, 1080}, {0, 15, 1920, 1050}},  // 3x
      {{2000, 720}, {360, 10, 1280, 700}},  // height decides, odd bars split
      {{320, 240}, {0, 32, 320, 175}},      // smaller than the page: shrunk to fit
      {{0, 0}, {}},
  };
  for (const Case& c : cases) {
    const Rect got = SquarePixelRect(c.output, kSquarePage);
    // Compared with == and given its own message, which shows the result as width x height + x +
    // y, not in the field order of the table, where x and y come first.
    EXPECT_TRUE(got == c.expected) << c.output.w << "x" << c.output.h << ": got " << got.w << "x"
                                   << got.h << "+" << got.x << "+" << got.y;
  }
}

}  // namespace
}  // namespace frontend
