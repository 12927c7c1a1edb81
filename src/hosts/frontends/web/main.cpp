// The program in a web page. The page's script (page.js) starts a run with
// zentorix_run, feeds the pointer and the stage's size in, and reads the
// figures and the shown page out for its tests; the page decides which keys
// are the program's (zentorix_key), and the page's focus comes through
// Emscripten's HTML5 interface. A hidden tab has no animation
// frames, so the program waits at its next retrace until the tab is shown.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "hosts/frontends/web/web_front_end.h"
#include "hosts/shared/options/message_text.h"
#include "hosts/shared/session/mouse_script.h"
#include "hosts/shared/session/session_recorder.h"
#include "program/app/program.h"

namespace {

// clang-format off
// Suspends the program (ASYNCIFY unwinds its stack) until the browser's next
// animation frame, and resumes it there with the frame's time. A hidden tab
// has no animation frames: the program waits until it is shown again.
// When the callback ran is kept for the figures: the page's work in a frame
// counts from there.
EM_ASYNC_JS(double, JsWaitForAnimationFrame, (), {
  return await new Promise(function(resolve) {
    requestAnimationFrame(function(frameMs) {
      Module.zentorixCallbackMs = performance.now();
      resolve(frameMs);
    });
  });
});
// clang-format on

class BrowserFrames final : public web_front::FrameSource {
 public:
  double WaitForFrameMs() override { return JsWaitForAnimationFrame(); }
};

BrowserFrames frames;
web_front::WebFrontEnd frontEnd(frames);
// The run's session, between the program and the page: what the driver
// answered and how the run ended, as a mouse script.
std::optional<frontend::SessionRecorder> session;
std::string sessionText;
std::optional<web_front::Playback> loaded;  // the script the next play plays
// The script file the page is copying in, and its name.
std::string pendingText;
std::string pendingName;
std::string scriptMessage;
bool running = false;
int shownWidth = 0;
int shownHeight = 0;

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  frontEnd.OnBlur();
  return EM_FALSE;
}

// text made length bytes long, where the memory can grow to hold them.
bool Resize(std::string& text, double length) {
  if (!(length >= 0 && length == std::floor(length) &&
        length <= static_cast<double>(text.max_size()))) {
    return false;
  }
  try {
    text.resize(static_cast<size_t>(length));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void ListenOnce() {
  static bool listening = false;
  if (listening) return;
  listening = true;
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnBlur);
}

}  // namespace

extern "C" {

// One run of the program; returns its exit code. With play, the driver
// answers from the script zentorix_load_script took last. Called
// asynchronously: the call returns to the page at every retrace, so the page
// starts no second run while one goes (its stack is suspended in this one).
EMSCRIPTEN_KEEPALIVE int zentorix_run(int play) {
  ListenOnce();
  std::optional<web_front::Playback> playback;
  if (play != 0) playback.swap(loaded);
  frontEnd.Restart(std::move(playback));
  session.emplace(frontEnd);
  running = true;
  int code = RunProgram(*session);
  running = false;
  if (frontEnd.ScriptSignal() != 0) code = 128 + frontEnd.ScriptSignal();
  return code;
}

// Ends the run going as a key would, after its current frame.
EMSCRIPTEN_KEEPALIVE void zentorix_end_run() {
  if (running) frontEnd.OnKey("Enter");
}

// A key pressed for the program (KeyboardEvent.key); a modifier alone is none.
EMSCRIPTEN_KEEPALIVE void zentorix_key(const char* key) {
  if (running) frontEnd.OnKey(key);
}

// Room for a script file of length bytes (named name in messages), which
// the page copies in, a part at a time, and zentorix_load_script then reads:
// the file's one copy, in memory that grows as needed. Null, with
// zentorix_script_message saying so, where the page's memory cannot hold it.
// Between runs, the ended run's script and session make room where the
// memory is short (a second large file after a first). While a script plays,
// its memory is its own: the message says to end it first.
EMSCRIPTEN_KEEPALIVE char* zentorix_script_buffer(double length, const char* name) {
  loaded.reset();
  pendingText = std::string();
  pendingName = name;
  bool fits = Resize(pendingText, length);
  if (!fits && !running) {
    frontEnd.ForgetScript();
    session.reset();
    sessionText = std::string();
    fits = Resize(pendingText, length);
  }
  if (!fits) {
    scriptMessage = frontend::Printable(pendingName) + ": too large for the page's memory (" +
                    std::to_string(std::llround(length / 1e6)) + " MB)";
    scriptMessage += running && frontEnd.Playing()
                         ? " beside the script playing: end that one, then play this again"
                         : "; zentorix-capture --input plays it";
    return nullptr;
  }
  return pendingText.data();
}

// Reads the script copied in for the next play, through to its end line,
// and leaves it to be read again as it is played; false if it has a bad
// line. zentorix_script_message says what it plays, or what is wrong with it.
EMSCRIPTEN_KEEPALIVE int zentorix_load_script() {
  auto reader = std::make_unique<frontend::ScriptReader>(std::move(pendingText), pendingName);
  pendingText = std::string();
  std::optional<frontend::ScriptEnd> end;
  if (auto error = frontend::ReadToEnd(*reader, end)) {
    loaded.reset();
    scriptMessage = std::move(*error);
    return 0;
  }
  if (!end) {
    scriptMessage = "no end line: through its last line, then ended as a key ends it";
  } else {
    const std::string frames = std::to_string(end->frame);
    switch (end->kind) {
      case frontend::ScriptEndKind::kKey: scriptMessage = frames + " frames, then a key"; break;
      case frontend::ScriptEndKind::kButtons:
        scriptMessage = frames + " frames, ended by all three buttons";
        break;
      case frontend::ScriptEndKind::kSignal:
        scriptMessage = frames + " frames, then stop signal " + std::to_string(end->signal) +
                        " (exit code " + std::to_string(128 + end->signal) + ")";
        break;
    }
  }
  loaded = web_front::Playback{std::move(reader), end};
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* zentorix_script_message() {
  return scriptMessage.c_str();
}

// The session so far as a mouse script with its end line, which
// zentorix-capture --input replays alone to the page on display now: once
// the run has ended, to its end; while it runs, to the latest frame shown,
// as if a key ended it there. Empty before the first frame.
EMSCRIPTEN_KEEPALIVE const char* zentorix_session_script() {
  sessionText = session ? session->ScriptTextSoFar() : std::string();
  return sessionText.c_str();
}

// A pointer event at (x, y) device pixels from the stage's top left, with
// the event's buttons and kind (web_front::PointerKind).
EMSCRIPTEN_KEEPALIVE void zentorix_pointer(double x, double y, int buttons, int kind) {
  const auto pointerKind = kind == 2   ? web_front::PointerKind::kTouch
                           : kind == 1 ? web_front::PointerKind::kPen
                                       : web_front::PointerKind::kMouse;
  frontEnd.OnPointer(x, y,
                     web_front::DriverButtonsFor(static_cast<uint32_t>(buttons), pointerKind));
}

// The page's on-screen controls that fingers hold, as the driver's bits
// (1 left, 2 right, 4 middle).
EMSCRIPTEN_KEEPALIVE void zentorix_controls(int buttons) {
  frontEnd.OnControls(static_cast<uint16_t>(buttons & 7));
}

EMSCRIPTEN_KEEPALIVE void zentorix_stage_size(int width, int height) {
  frontEnd.OnStageSize(width, height);
}

EMSCRIPTEN_KEEPALIVE double zentorix_key_tests() {
  return static_cast<double>(frontEnd.KeyTests());
}

EMSCRIPTEN_KEEPALIVE double zentorix_retraces() {
  return static_cast<double>(frontEnd.Retraces());
}

// Milliseconds from the page's start (performance.now()) to the first
// picture handed to the canvas; -1 before it.
EMSCRIPTEN_KEEPALIVE double zentorix_first_frame_ms() {
  return frontEnd.FirstFrameMs();
}

EMSCRIPTEN_KEEPALIVE double zentorix_frame_work_ms(double quantile) {
  const frontend::DurationHistogram& work = frontEnd.Work();
  return quantile >= 1 ? work.MostMs() : work.QuantileMs(quantile);
}

EMSCRIPTEN_KEEPALIVE double zentorix_frame_work_count() {
  return static_cast<double>(frontEnd.Work().Count());
}

// How the canvas shows the stereo pair, by the view's name (as the runner's
// --view takes it); false, and nothing changes, for a name that is none.
EMSCRIPTEN_KEEPALIVE int zentorix_set_view(const char* name) {
  const auto view = frontend::ParseStereoView(name != nullptr ? name : "");
  if (!view) return 0;
  frontEnd.SetView(*view);
  return 1;
}

// The palette indices of the page the canvas shows, row by row, or null
// before the first picture; its size comes after, from the two below.
EMSCRIPTEN_KEEPALIVE const uint8_t* zentorix_shown_indices() {
  return frontEnd.ShownIndices(shownWidth, shownHeight);
}
EMSCRIPTEN_KEEPALIVE int zentorix_shown_width() {
  return shownWidth;
}
EMSCRIPTEN_KEEPALIVE int zentorix_shown_height() {
  return shownHeight;
}

}  // extern "C"
