// A session as a mouse script: between the program and the front end that
// hosts it, this notes what the mouse driver answered at each position read,
// how the frame loop ended and the page on display at the end, so that
// `zentorix-capture --input FILE` alone replays the session to the same end
// and the same picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/picture/picture.h"
#include "hosts/shared/session/mouse_script.h"
#include "pc/frontend.h"

namespace frontend {

// Passes every call on to `host` unchanged; the program sees only the host.
class SessionRecorder final : public pc::FrontEnd {
 public:
  explicit SessionRecorder(pc::FrontEnd& host) : host_(host) {}

  // Keep the page on display when the frame loop ends (for a screenshot).
  void SetCapture(bool capture) { capture_ = capture; }
  // The console's text goes to this stream instead of the host (which writes
  // to standard output) when an output file is standard output.
  void SetConsole(std::FILE* console) { console_ = console; }

  void ConsoleWrite(std::string_view text) override;
  bool ConsoleReadLine(std::string& line) override { return host_.ConsoleReadLine(line); }
  bool KeyPending() override;
  pc::MouseDriverChoice StartGraphicsSystem() override { return host_.StartGraphicsSystem(); }
  pc::AdapterInfo Adapter() override { return host_.Adapter(); }
  void OnGraphicsOpen(int width, int height) override;
  void OnGraphicsClose(const pc::ScreenView& last) override;
  void OnVerticalRetrace(const pc::ScreenView& screen) override;
  pc::MouseSample SampleMouse() override;

  // How and after which frame the frame loop ended; nothing if the program
  // ended before its frame loop showed a page. A stop signal that arrived
  // at any time before counts, since it decides the exit status.
  std::optional<ScriptEnd> End() const;
  // What the driver answered, where it changed: the script's events.
  const std::vector<ScriptEvent>& Reads() const { return reads_; }
  // The page on display when the frame loop ended (with SetCapture).
  const std::optional<Picture>& ClosingPicture() const { return picture_; }

  // The whole script; empty while End() is nothing.
  std::string ScriptText() const;
  // The whole script once the frame loop has ended; while it runs, the
  // session up to its latest finished frame (its key test done), ending as a
  // key pressed after that frame's flip would end it; empty before that.
  std::string ScriptTextSoFar() const;

 private:
  void NoteAnswer();

  pc::FrontEnd& host_;
  bool capture_ = false;
  std::FILE* console_ = nullptr;
  std::vector<ScriptEvent> reads_;  // the changes only
  uint64_t readCount_ = 0;
  bool answerPending_ = false;  // the driver's answer to the last read is not noted yet
  uint64_t keyTests_ = 0;
  uint64_t retracesSinceOpen_ = 0;
  uint64_t frames_ = 0;  // 0 until the frame loop ended
  bool keyEnded_ = false;
  int signal_ = 0;  // the stop signal that had arrived when the loop ended
  std::optional<Picture> picture_;
};

}  // namespace frontend
