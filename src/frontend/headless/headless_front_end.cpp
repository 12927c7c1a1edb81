#include "frontend/headless/headless_front_end.h"

#include "frontend/process/console_read.h"
#include "frontend/process/stop_signal.h"
#include "pc/interrupts.h"
#include "pc/mouse_driver.h"

namespace headless {

HeadlessFrontEnd::HeadlessFrontEnd(const CaptureOptions& options,
                                   std::vector<frontend::ScriptEvent> script, std::FILE* in,
                                   std::FILE* out)
    : options_(options), mouse_(std::move(script)), in_(in), out_(out) {}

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
  bool outputFailed = false;
  for (frontend::OutputFile* output : watched_) {
    output->Flush();
    outputFailed = outputFailed || output->Failed();
  }
  if (outputFailed) return true;  // a full disk or a closed pipe: the run's work is lost
  if (options_.frames) return keyTests_ >= *options_.frames;  // --frames wins over the script
  return frontend::ScriptEndsAt(scriptEnd_, keyTests_, scriptSignal_);
}

void HeadlessFrontEnd::StartGraphicsSystem() {
  pc::SetTraceSink(traceSink_);
  if (!options_.mouseInstalled) {
    pc::InstallNoMouseDriver(options_.noMouse);
  } else if (options_.resetAnswerFrom <= 1) {
    pc::InstallMouseDriver(options_.resetAnswer);
  } else {
    InstallResetHook();
  }
}

// A working driver behind a hook that changes the reset's answer from the
// chosen reset on, so that a later reset can fail where an earlier passed.
void HeadlessFrontEnd::InstallResetHook() {
  pc::InstallMouseDriver(0xFFFF);
  const pc::FarPtr driver = pc::GetVector(pc::kMouseInterrupt);
  resets_ = 0;
  pc::InstallResidentCode(kResetHookEntry, [this, driver](pc::Registers& regs) {
    const bool reset = regs.ax == 0x0000;
    pc::SetVector(pc::kMouseInterrupt, driver);  // on to the driver, as a far call would
    pc::Intr(pc::kMouseInterrupt, regs);
    pc::SetVector(pc::kMouseInterrupt, kResetHookEntry);
    if (reset && ++resets_ >= options_.resetAnswerFrom) regs.ax = options_.resetAnswer;
  });
  pc::SetVector(pc::kMouseInterrupt, kResetHookEntry);
}

void HeadlessFrontEnd::OnGraphicsOpen(int /*width*/, int /*height*/) {
  ++graphicsOpens_;
  retracesSinceOpen_ = 0;
}

void HeadlessFrontEnd::OnGraphicsClose(const pc::ScreenView& last) {
  ++graphicsCloses_;
  if (capture_ && retracesSinceOpen_ > 0) picture_ = frontend::CapturePage(last);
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
    animation_->AddPage(retracesSinceOpen_, frontend::CapturePage(screen));
  }
}

}  // namespace headless
