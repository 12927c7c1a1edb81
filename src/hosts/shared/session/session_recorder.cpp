#include "hosts/shared/session/session_recorder.h"

#include "hosts/shared/process/stop_signal.h"

namespace frontend {

// The driver keeps what it answered until the next read, and between a read
// and the next one (or the key test after the flip) nothing else moves it:
// its state there is the answer. So the answer is taken there, not worked
// out again from the host's sample.
void SessionRecorder::NoteAnswer() {
  if (!answerPending_) return;
  answerPending_ = false;
  const pc::MouseSample driver = pc::MouseDriverAnswer();
  const ScriptEvent now{readCount_ - 1, driver.buttons, driver.x, driver.y};
  const bool same = !reads_.empty() && reads_.back().buttons == now.buttons &&
                    reads_.back().x == now.x && reads_.back().y == now.y;
  if (!same) reads_.push_back(now);
}

void SessionRecorder::ConsoleWrite(std::string_view text) {
  if (console_ == nullptr) {
    host_.ConsoleWrite(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), console_);
  std::fflush(console_);
}

pc::MouseSample SessionRecorder::SampleMouse() {
  NoteAnswer();
  ++readCount_;
  answerPending_ = true;
  return host_.SampleMouse();
}

// The program tests the keyboard once a frame, after the flip.
bool SessionRecorder::KeyPending() {
  NoteAnswer();
  ++keyTests_;
  const bool pending = host_.KeyPending();
  if (pending) keyEnded_ = true;
  return pending;
}

void SessionRecorder::OnGraphicsOpen(int width, int height) {
  retracesSinceOpen_ = 0;
  host_.OnGraphicsOpen(width, height);
}

void SessionRecorder::OnVerticalRetrace(const pc::ScreenView& screen) {
  ++retracesSinceOpen_;
  host_.OnVerticalRetrace(screen);
}

void SessionRecorder::OnGraphicsClose(const pc::ScreenView& last) {
  NoteAnswer();
  // Only the frame loop closes the graphics after a page was shown and the
  // keyboard tested; start-up's own close (an adapter not accepted) does not.
  if (frames_ == 0 && retracesSinceOpen_ > 0 && keyTests_ > 0) {
    frames_ = keyTests_;
    signal_ = StopSignal();
    if (capture_) picture_ = CapturePage(last);
  }
  host_.OnGraphicsClose(last);
}

std::optional<ScriptEnd> SessionRecorder::End() const {
  if (frames_ == 0) return std::nullopt;
  ScriptEnd end;
  end.frame = frames_;
  // One that came after the loop still decides the exit status.
  const int signal = signal_ != 0 ? signal_ : StopSignal();
  if (signal != 0) {
    end.kind = ScriptEndKind::kSignal;
    end.signal = signal;
  } else {
    end.kind = keyEnded_ ? ScriptEndKind::kKey : ScriptEndKind::kButtons;
  }
  return end;
}

namespace {

std::string ScriptTextHeader() {
  return "# A zentorix-demo session: from each read on the driver answered these\n"
         "# buttons and position; the last line says how the run ended.\n"
         "# Replay it with: zentorix-capture --input FILE\n"
         "# read buttons x y\n";
}

std::string WholeScript(const std::vector<ScriptEvent>& reads, const ScriptEnd& end) {
  std::string text = ScriptTextHeader();
  for (const ScriptEvent& event : reads) text += ScriptEventLine(event);
  return text + ScriptEndLine(end);
}

}  // namespace

std::string SessionRecorder::ScriptText() const {
  const std::optional<ScriptEnd> end = End();
  if (!end) return {};
  return WholeScript(reads_, *end);
}

// Every read up to the latest key test is noted there: what the driver
// answered after it belongs to the frame that has not finished.
std::string SessionRecorder::ScriptTextSoFar() const {
  if (frames_ != 0) return ScriptText();
  if (keyTests_ == 0) return {};
  return WholeScript(reads_, ScriptEnd{ScriptEndKind::kKey, keyTests_, 0});
}

}  // namespace frontend
