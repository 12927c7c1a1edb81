/*
 * Turns the demo's command-line arguments into a DemoOptions and supplies its help text. The
 * option walk hands names and values to Apply, which parses each value and writes straight into
 * the result's options. Rules about one value are checked there; rules about pairs of options are
 * checked by ParseDemoOptions after the walk, so the order of the arguments does not matter to
 * them. --size and --scale both end up in windowSize, so only the walk's set of given names can
 * tell them apart.
 */
#include "frontend/common/demo_options.h"

#include <set>

namespace frontend {
namespace {

// Apply has a branch for each name here. A name added to this table alone would fall through to
// Apply's last return and set nothing.
constexpr OptionSpec kOptions[] = {
    {"--help", OptionValue::kNone, true},     {"--fullscreen", OptionValue::kNone},
    {"--size", OptionValue::kRequired},       {"--scale", OptionValue::kRequired},
    {"--square-pixels", OptionValue::kNone},  {"--record", OptionValue::kRequired},
    {"--screenshot", OptionValue::kRequired},
};

// Nine digits at most, leading zeros counted.
std::optional<int> ParseSide(std::string_view text, int min, int max) {
  // Bounds the value as well as the text: nine digits reach 999999999 at most, which fits a 32-bit
  // int, so the cast below loses nothing. "0000000640" is refused for its ten characters, though
  // its value is small.
  if (text.size() > 9) return std::nullopt;
  const auto value = ParseDecimal(text, min, max);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<Size> ParseSize(std::string_view text) {
  // Splits at the first x of either case, so in "640x480x2" the height's text is "480x2".
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = ParseSide(text.substr(0, x), kMinWindowSide, kMaxWindowSide);
  // x + 1 is at most the text's length, so substr cannot throw: "640x" gives an empty height text.
  const auto h = ParseSide(text.substr(x + 1), kMinWindowSide, kMaxWindowSide);
  if (!w || !h) return std::nullopt;
  return Size{*w, *h};
}

// Applies one option with its value; returns an error message or nothing.
std::optional<std::string> Apply(std::string_view name, std::string_view value, DemoOptions& o) {
  if (name == "--help") {
    o.help = true;
  } else if (name == "--fullscreen") {
    o.fullscreen = true;
  } else if (name == "--size") {
    // On a bad value windowSize is left empty and the returned message makes the whole command
    // line fail. The message takes its limits from the same constants that ParseSize checks.
    o.windowSize = ParseSize(value);
    if (!o.windowSize) {
      return Expected(name,
                      "WIDTHxHEIGHT, each from " + std::to_string(kMinWindowSide) + " to " +
                          std::to_string(kMaxWindowSide),
                      value);
    }
  } else if (name == "--scale") {
    const auto factor = ParseSide(value, 1, kMaxScale);
    if (!factor)
      return Expected(name, "a whole number from 1 to " + std::to_string(kMaxScale), value);
    // With the 640x480 base that the help text names, a factor of 2 gives 1280x960 and 16 gives
    // 10240x7680. The product itself is not checked against the limits of --size, so a larger
    // kMaxScale needs a look at them.
    o.windowSize = Size{kBaseWindow.w * *factor, kBaseWindow.h * *factor};
  } else if (name == "--square-pixels") {
    o.squarePixels = true;
  } else if (name == "--record") {
    o.recordPath = value;
  } else if (name == "--screenshot") {
    o.screenshotPath = value;
  }
  // Success for every branch that found its value good.
  return std::nullopt;
}

}  // namespace

DemoOptionsResult ParseDemoOptions(std::span<const std::string_view> args) {
  DemoOptionsResult result;
  DemoOptions& o = result.options;
  // The lambda holds a reference to result.options, so the values are already in place when the
  // walk returns.
  const OptionWalk walk = WalkOptions(
      args, kOptions,
      [&o](std::string_view name, std::string_view value) { return Apply(name, value, o); });
  if (!walk.error.empty()) return DemoOptionsResult::Rejected(walk.error);
  // Help is answered before the pair checks, so --help together with --size and --scale still
  // shows the text instead of a complaint.
  if (o.help) {
    result.ok = true;
    return result;
  }
  const std::set<std::string_view>& seen = walk.given;

  // Both write windowSize, and without this check the later one would silently win.
  if (seen.contains("--size") && seen.contains("--scale")) {
    return DemoOptionsResult::Rejected("--scale: cannot be used with --size");
  }
  // windowSize is set by either option, and the check above has ruled out both at once, so the
  // name chosen for the message is the one the user gave: "--scale 2 --fullscreen" is reported
  // under --scale.
  if (o.fullscreen && o.windowSize) {
    return DemoOptionsResult::Rejected(std::string(seen.contains("--size") ? "--size" : "--scale") +
                                       ": cannot be used with --fullscreen");
  }
  // The test for an empty path matters: with neither option given both paths are empty and would
  // compare as equal.
  if (!o.recordPath.empty() && o.recordPath == o.screenshotPath) {
    return DemoOptionsResult::Rejected("--screenshot: the same file as --record");
  }
  result.ok = true;
  return result;
}

// The limits 64, 16384 and 16 are written out in this raw string, so they must be changed by hand
// together with the constants that the parser uses. The view refers to a string literal and stays
// valid for the whole run.
std::string_view DemoHelpText() {
  return R"(Usage: zentorix-demo [OPTION]...
Erste Zentorix-Demo: a wireframe pedestal, a three-link robot arm and a box,
drawn in perspective as a red/green stereo pair (red filter over the left
eye, green over the right) on an emulated PC with a 640x350 16-colour EGA
display, in a window. Without options it opens a window of the largest whole
multiple of 640x480 that fits the desktop.

Controls:
  mouse left/right      turns the first arm link
  mouse up/down         turns the second arm link
  right button alone    the third link takes the first link's direction
  left button held      turns the pedestal and the arm, +5 degrees a frame
  middle button held    turns them back, -5 degrees a frame
  all three buttons     end the program
  any key               ends the program (Shift, Ctrl, Alt, AltGr, Super and
                        the lock keys alone do not), as does closing the window
  SIGINT, SIGTERM,      end it after the frame, exit status 128 + the signal
  SIGHUP

Options (they set up the window and the files written, never the program):
  --fullscreen          Fill the desktop, the picture in the middle and black
                        around it. Any key still ends the program.
  --size WxH            The window's first size, such as 1280x960; it can be
                        resized freely. Each side from 64 to 16384.
  --scale N             The window's first size as N times 640x480 (1 to 16).
  --square-pixels       Show the page's own 640x350 pixels square, at the
                        largest whole multiple that fits, nearest neighbour,
                        instead of stretched to 4:3 as a monitor showed them.
  --record FILE         Write the session as a mouse script: what the mouse
                        driver answered at each read, and how and after which
                        frame the program ended. zentorix-capture --input FILE
                        replays it to the same end, the same last page.
  --screenshot FILE     When the program ends, write the page on display as a
                        640x350 8-bit RGB PNG, the picture zentorix-capture
                        --png writes.
  --help                Show this text and exit.

The window is never larger than the usable desktop: with --size, --scale or
on a desktop smaller than the default it opens smaller, keeping its shape.
Values follow the option as the next argument or after '='. Each option may be
given once.

Output files:
  Written as zentorix-capture writes its outputs: to a new file that takes
  the old one's place only when complete, so a failed or killed run leaves
  no partial file behind and the old contents stand until then. Through a
  symbolic link the file it points at is replaced and the link stays; a
  replaced file keeps its mode and owner. A device or pipe is written
  directly. If the program ends before its frame loop shows a page, neither
  file is written.

Exit status:
  0    a normal end (a key, closing the window, all three buttons)
  1    no mouse (no window system), or the graphics could not start
  2    a bad option or value; no window opens. The message names the option.
  3    --record or --screenshot could not be written, whatever ended the run;
       no partial file is left
  128+N  ended by signal N (SIGHUP 1, SIGINT 2, SIGTERM 15); while the files
       are written, a second signal ends it at once, each file its old one or
       its complete new one
)";
}

}  // namespace frontend
