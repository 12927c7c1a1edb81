// The command line of zentorix-demo, parsed without side effects. The options
// set up the host (the window, the files it writes); the program itself takes
// no arguments and runs the same with any of them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hosts/shared/options/command_line.h"
#include "hosts/shared/picture/layout.h"
#include "hosts/shared/picture/stereo_view.h"

namespace frontend {

// Exit codes of the window front end itself; otherwise it exits with the
// program's code (or 128 + a stop signal).
constexpr int kExitUsage = 2;         // bad option or value; no window opens
constexpr int kExitOutputFailed = 3;  // --record or --screenshot could not be written
constexpr int kExitWindowLost = 4;    // the window went away with its X server; outputs written

// Window sizes that --size accepts, each side (the shortest, kMinWindowSide,
// is the picture's layout's).
constexpr int kMaxWindowSide = 16384;
constexpr int kMaxScale = 16;

struct DemoOptions {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  std::optional<Size> windowSize;  // --size, or --scale times 640x480
  bool squarePixels = false;
  StereoView view = StereoView::kAnaglyph;  // --view
  std::string recordPath;
  std::string screenshotPath;
};

using DemoOptionsResult = ParsedOptions<DemoOptions>;

// args excludes the program name. Never exits or throws on bad input.
DemoOptionsResult ParseDemoOptions(std::span<const std::string_view> args);

std::string_view DemoHelpText();

}  // namespace frontend
