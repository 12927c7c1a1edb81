// The command line of zentorix-capture, parsed without side effects.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hosts/frontends/headless/gif_animation.h"
#include "hosts/shared/options/command_line.h"
#include "hosts/shared/picture/stereo_view.h"
#include "pc/frontend.h"

namespace headless {

// Exit codes of the runner itself; otherwise it exits with the program's code.
constexpr int kExitUsage = 2;         // bad option, unreadable or bad mouse script
constexpr int kExitOutputFailed = 3;  // --trace, --png or --gif could not be written

struct CaptureOptions {
  bool help = false;
  bool version = false;
  // --frames: a key is pending from the test after this frame's flip on. Without
  // it the script's end line says when the run ends, or else frame 1.
  std::optional<uint64_t> frames;
  std::string inputPath;
  std::string tracePath;
  std::string pngPath;
  std::string gifPath;
  FrameRange gifFrames;                                         // --gif-frames
  frontend::StereoView view = frontend::StereoView::kAnaglyph;  // --view, for --png and --gif

  bool mouseInstalled = true;
  pc::NoMouseDriver noMouse = pc::NoMouseDriver::kSegmentZero;
  uint16_t resetAnswer = 0xFFFF;
  uint32_t resetAnswerFrom = 1;  // the first reset (counting from 1) that gets resetAnswer

  pc::AdapterInfo adapter;
};

using OptionsResult = frontend::ParsedOptions<CaptureOptions>;

// args excludes the program name. Never exits or throws on bad input.
OptionsResult ParseCaptureOptions(std::span<const std::string_view> args);

// The mode that detection reports with a driver code given by --adapter.
int16_t DetectedModeFor(int16_t driver);

std::string_view HelpText();

}  // namespace headless
