// The front end of zentorix-capture: no window, no waiting. The mouse comes
// from a script, the keyboard from a frame count, the console is stdio.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "hosts/frontends/headless/capture_options.h"
#include "hosts/frontends/headless/gif_animation.h"
#include "hosts/shared/picture/picture.h"
#include "hosts/shared/picture/stereo_view.h"
#include "hosts/shared/process/output_file.h"
#include "hosts/shared/session/scripted_mouse.h"
#include "pc/frontend.h"
#include "pc/trace.h"

namespace headless {

using frontend::ScriptedMouse;

// The call trace, streamed to an output file.
class FileTraceSink : public pc::TraceSink {
 public:
  explicit FileTraceSink(frontend::OutputFile& file) : file_(file) {}
  void TraceLine(const std::string& line) override;

 private:
  frontend::OutputFile& file_;
};

class HeadlessFrontEnd : public pc::FrontEnd {
 public:
  HeadlessFrontEnd(const CaptureOptions& options, std::vector<frontend::ScriptEvent> script,
                   std::FILE* in = stdin, std::FILE* out = stdout);

  // The machine's reset unplugs any trace sink, so this one is plugged in
  // again when the graphics system starts, before the first graphics call.
  void SetTraceSink(pc::TraceSink* sink) { traceSink_ = sink; }
  // The mouse, from a script read as the program asks for it.
  void UseScript(ScriptedMouse mouse) { mouse_ = std::move(mouse); }
  // The outputs that the run writes as it goes, the trace and the GIF:
  // each is handed on each frame. One that fails is written no more, and
  // the run goes on for the others; once every output has failed (and no
  // PNG is wanted) the run's work is lost, and it ends after that frame, as
  // a key would end it.
  void WatchTrace(frontend::OutputFile* output) { trace_ = output; }
  void WatchAnimation(frontend::OutputFile* output) { gif_ = output; }
  // Why the program ended during start-up, when it said nothing of its own
  // there (after the graphics opened); empty otherwise.
  std::string StartupEnd(int exitCode) const;
  // The script's end line: without --frames it says after which frame a key
  // (or a stop signal) ends the run.
  void SetScriptEnd(const std::optional<frontend::ScriptEnd>& end) { scriptEnd_ = end; }
  // The stop signal that the script's end line delivered, or 0.
  int ScriptSignal() const { return scriptSignal_; }
  // Keep the page on display when the graphics close (for --png), in the
  // options' view, as the pages handed to the animation are.
  void SetCapture(bool capture) { capture_ = capture; }
  // Hand each page shown to this animation (for --gif).
  void SetAnimation(GifAnimation* animation) { animation_ = animation; }
  // The page on display when the graphics closed after at least one frame
  // was shown; nothing if the program ended before that.
  const std::optional<frontend::Picture>& ClosingPicture() const { return picture_; }

  void ConsoleWrite(std::string_view text) override;
  bool ConsoleReadLine(std::string& line) override;
  bool KeyPending() override;
  pc::MouseDriverChoice StartGraphicsSystem() override;
  pc::AdapterInfo Adapter() override { return options_.adapter; }
  void OnGraphicsOpen(int width, int height) override;
  void OnGraphicsClose(const pc::ScreenView& last) override;
  void OnVerticalRetrace(const pc::ScreenView& screen) override;
  pc::MouseSample SampleMouse() override { return mouse_.Next(); }
  pc::TraceSink* CallTraceSink() override { return traceSink_; }

  uint64_t KeyTests() const { return keyTests_; }
  uint64_t Retraces() const { return retraces_; }

 private:
  frontend::Picture ViewOf(const pc::ScreenView& screen, uint64_t frame);

  CaptureOptions options_;
  frontend::ViewScreens view_;  // the run's view, with each eye's image where it shows one
  ScriptedMouse mouse_;
  std::FILE* in_;
  std::FILE* out_;
  pc::TraceSink* traceSink_ = nullptr;
  bool capture_ = false;
  GifAnimation* animation_ = nullptr;
  std::optional<frontend::Picture> picture_;
  frontend::OutputFile* trace_ = nullptr;
  frontend::OutputFile* gif_ = nullptr;
  bool OutputsLost();
  int graphicsOpens_ = 0;
  int graphicsCloses_ = 0;
  std::optional<frontend::ScriptEnd> scriptEnd_;
  int scriptSignal_ = 0;
  uint64_t keyTests_ = 0;
  uint64_t retraces_ = 0;
  uint64_t retracesSinceOpen_ = 0;
};

}  // namespace headless
