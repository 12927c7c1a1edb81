// zentorix-capture's option parser on any command line: the input is the
// argument list, the arguments separated by NUL bytes. Besides crashes, hangs
// and sanitizer reports it checks what the parser promises:
//  - a rejected command line gives one line of error that begins with the
//    option it is about (one that --help lists), or says which argument is
//    unknown or unexpected, and leaves the options at their defaults;
//  - an accepted one is whole: every value is within its range, and the
//    options written back out as a command line parse to the same options.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/frontends/headless/capture_options.h"

namespace {

[[noreturn]] void Broken(const char* what, std::string_view detail) {
  std::fprintf(stderr, "broken promise: %s [%.*s]\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

bool Same(const headless::CaptureOptions& a, const headless::CaptureOptions& b) {
  return a.help == b.help && a.frames == b.frames && a.inputPath == b.inputPath &&
         a.tracePath == b.tracePath && a.pngPath == b.pngPath && a.gifPath == b.gifPath &&
         a.gifFrames == b.gifFrames && a.mouseInstalled == b.mouseInstalled &&
         a.noMouse == b.noMouse && a.resetAnswer == b.resetAnswer &&
         a.resetAnswerFrom == b.resetAnswerFrom && a.adapter.present == b.adapter.present &&
         a.adapter.detectedDriver == b.adapter.detectedDriver &&
         a.adapter.detectedMode == b.adapter.detectedMode &&
         a.adapter.egaModeWorks == b.adapter.egaModeWorks;
}

headless::OptionsResult Parse(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  return headless::ParseCaptureOptions(views);
}

// "--name: ..." with a name that --help lists, or one of the two messages
// about an argument that is no option of ours.
bool NamesAnOption(const std::string& error) {
  if (error.starts_with("unknown option '-") || error.starts_with("unexpected argument '")) {
    return true;
  }
  const size_t colon = error.find(": ");
  if (!error.starts_with("--") || colon == std::string::npos || colon + 2 >= error.size()) {
    return false;
  }
  const std::string_view help = headless::HelpText();
  // Listed first on its line, or after its short name ("  -h, --help").
  for (const std::string& listed :
       {"\n  " + error.substr(0, colon), ", " + error.substr(0, colon)}) {
    for (size_t at = help.find(listed); at != std::string_view::npos;
         at = help.find(listed, at + 1)) {
      const char next = at + listed.size() < help.size() ? help[at + listed.size()] : '\n';
      if (next == ' ' || next == '[' || next == '\n') return true;
    }
  }
  return false;
}

// The accepted options as a command line, values after '='.
std::vector<std::string> Written(const headless::CaptureOptions& o) {
  const headless::CaptureOptions defaults;
  std::vector<std::string> args;
  if (o.frames) args.push_back("--frames=" + std::to_string(*o.frames));
  if (!o.inputPath.empty()) args.push_back("--input=" + o.inputPath);
  if (!o.tracePath.empty()) args.push_back("--trace=" + o.tracePath);
  if (!o.pngPath.empty()) args.push_back("--png=" + o.pngPath);
  if (!o.gifPath.empty()) args.push_back("--gif=" + o.gifPath);
  if (o.gifFrames != defaults.gifFrames) {
    const std::string last = o.gifFrames.last == UINT64_MAX ? "" : std::to_string(o.gifFrames.last);
    args.push_back("--gif-frames=" + std::to_string(o.gifFrames.first) + "-" + last);
  }
  if (!o.mouseInstalled) {
    switch (o.noMouse) {
      case pc::NoMouseDriver::kSegmentZero: args.push_back("--no-mouse=segment0"); break;
      case pc::NoMouseDriver::kOffsetZero: args.push_back("--no-mouse=offset0"); break;
      case pc::NoMouseDriver::kIret: args.push_back("--no-mouse=iret"); break;
    }
  }
  if (o.resetAnswer != defaults.resetAnswer || o.resetAnswerFrom != defaults.resetAnswerFrom) {
    char answer[8];
    std::snprintf(answer, sizeof answer, "%X", static_cast<unsigned>(o.resetAnswer));
    args.push_back("--mouse-reset-answer=" + std::string(answer) + "," +
                   std::to_string(o.resetAnswerFrom));
  }
  if (!o.adapter.present) args.push_back("--no-display");
  if (o.adapter.detectedDriver != defaults.adapter.detectedDriver) {
    args.push_back("--adapter=" + std::to_string(o.adapter.detectedDriver));
  }
  if (!o.adapter.egaModeWorks) args.push_back("--no-ega-mode");
  return args;
}

void CheckRejected(const headless::OptionsResult& result) {
  if (result.error.empty()) Broken("rejected without an error", "");
  for (const char ch : result.error) {
    if (static_cast<unsigned char>(ch) < 0x20) Broken("error is not one line", result.error);
  }
  if (!NamesAnOption(result.error)) Broken("error names no option", result.error);
  if (!Same(result.options, headless::CaptureOptions{})) {
    Broken("rejected, yet options were set", result.error);
  }
}

void CheckAccepted(const headless::OptionsResult& result) {
  const headless::CaptureOptions& o = result.options;
  if (!result.error.empty()) Broken("accepted with an error", result.error);
  if (o.help) return;  // the line was checked; what it would have set is not used
  if ((o.frames && *o.frames < 1) || o.resetAnswerFrom < 1 || o.adapter.detectedDriver < 1) {
    Broken("a count or code out of range", "");
  }
  if (o.adapter.detectedMode != headless::DetectedModeFor(o.adapter.detectedDriver)) {
    Broken("detected mode does not belong to the driver", "");
  }
  if (!o.mouseInstalled && (o.resetAnswer != 0xFFFF || o.resetAnswerFrom != 1)) {
    Broken("a reset answer for a missing driver", "");
  }
  if (!o.adapter.present && (o.adapter.detectedDriver != 9 || !o.adapter.egaModeWorks)) {
    Broken("adapter details for a missing adapter", "");
  }
  const headless::OptionsResult again = Parse(Written(o));
  if (!again.ok) Broken("written back, the options are rejected", again.error);
  if (!Same(again.options, o)) Broken("written back, the options differ", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  if (!input.empty()) {
    size_t pos = 0;
    for (;;) {
      const size_t end = input.find('\0', pos);
      args.emplace_back(input.substr(pos, end == std::string_view::npos ? input.npos : end - pos));
      if (end == std::string_view::npos) break;
      pos = end + 1;
    }
  }
  const headless::OptionsResult result = Parse(args);
  if (result.ok) {
    CheckAccepted(result);
  } else {
    CheckRejected(result);
  }
  return 0;
}
