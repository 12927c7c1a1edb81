#include "hosts/frontends/headless/headless_front_end.h"

#include "hosts/shared/process/console_read.h"
#include "hosts/shared/process/stop_signal.h"

namespace headless {

void FileTraceSink::TraceLine(const std::string& line) {
  file_.Write(line.data(), line.size());
  file_.Write("\n", 1);
}

HeadlessFrontEnd::HeadlessFrontEnd(const CaptureOptions& options,
                                   std::vector<frontend::ScriptEvent> script, std::FILE* in,
                                   std::FILE* out)
    : options_(options), view_(options.view), mouse_(std::move(script)), in_(in), out_(out) {}

// The picture of the page on display in the run's view; frame counts from 1.
frontend::Picture HeadlessFrontEnd::ViewOf(const pc::ScreenView& screen, uint64_t frame) {
  return frontend::PanesPicture(view_.Screens(screen, frame - 1));
}

void HeadlessFrontEnd::ConsoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out_);
}

bool HeadlessFrontEnd::ConsoleReadLine(std::string& line) {
  std::fflush(out_);  // the prompt shows before the wait
  // A stop signal ends the wait as the end of input would.
  return frontend::ReadConsoleLine(fileno(in_), line) == frontend::ConsoleRead::kLine;
}

// The program tests the keyboard once per frame, after the flip.
bool HeadlessFrontEnd::KeyPending() {
  ++keyTests_;
  if (frontend::StopSignal() != 0) return true;  // a stop signal ends the run like a key
  if (OutputsLost()) return true;                // a full disk or a closed pipe for every output
  if (options_.frames) return keyTests_ >= *options_.frames;  // --frames wins over the script
  return frontend::ScriptEndsAt(scriptEnd_, keyTests_, scriptSignal_);
}

// A watched output that failed is unplugged: the run goes on as one
// without it would.
bool HeadlessFrontEnd::OutputsLost() {
  const bool watched = trace_ != nullptr || gif_ != nullptr;
  if (trace_ != nullptr) {
    trace_->Flush();
    // The PC still hands it each call, which the file then skips.
    if (trace_->Failed()) trace_ = nullptr;
  }
  if (gif_ != nullptr) {
    gif_->Flush();
    if (gif_->Failed()) {
      gif_ = nullptr;
      animation_ = nullptr;
    }
  }
  return watched && trace_ == nullptr && gif_ == nullptr && !capture_;
}

pc::MouseDriverChoice HeadlessFrontEnd::StartGraphicsSystem() {
  pc::MouseDriverChoice mouse;
  mouse.installed = options_.mouseInstalled;
  mouse.absent = options_.noMouse;
  mouse.resetAnswer = options_.resetAnswer;
  mouse.resetAnswerFrom = options_.resetAnswerFrom;
  return mouse;
}

void HeadlessFrontEnd::OnGraphicsOpen(int /*width*/, int /*height*/) {
  ++graphicsOpens_;
  retracesSinceOpen_ = 0;
}

void HeadlessFrontEnd::OnGraphicsClose(const pc::ScreenView& last) {
  ++graphicsCloses_;
  if (capture_ && retracesSinceOpen_ > 0) picture_ = ViewOf(last, retracesSinceOpen_);
}

// The program's start-up checks after the graphics opened end without a
// message: the detected driver refused (the graphics close again), or the
// switch to the EGA mode failed (they stay open).
std::string HeadlessFrontEnd::StartupEnd(int exitCode) const {
  if (keyTests_ > 0 || graphicsOpens_ == 0) return {};
  const std::string code = " (exit code " + std::to_string(exitCode) + ")";
  if (graphicsOpens_ == 1 && graphicsCloses_ == 1) {
    return "the program ended during start-up: it does not accept the detected graphics driver " +
           std::to_string(options_.adapter.detectedDriver) + code;
  }
  if (graphicsOpens_ == 1 && graphicsCloses_ == 0) {
    return "the program ended during start-up: the switch to the two-page EGA mode failed" + code;
  }
  return "the program ended during start-up" + code;
}

// Nothing to wait for: the retrace is simulated.
void HeadlessFrontEnd::OnVerticalRetrace(const pc::ScreenView& screen) {
  ++retraces_;
  ++retracesSinceOpen_;
  // One retrace a frame: the count since the graphics opened is the frame's number.
  if (animation_ != nullptr && animation_->Wants(retracesSinceOpen_)) {
    animation_->AddPage(retracesSinceOpen_, ViewOf(screen, retracesSinceOpen_));
  }
}

}  // namespace headless
