// The program in a web page. The page's script (page.js) starts a run with
// zentorix_run, feeds the pointer and the stage's size in, and reads the
// figures and the shown page out for its tests; keys and the page's focus
// come through Emscripten's HTML5 interface. A hidden tab has no animation
// frames, so the program waits at its next retrace until the tab is shown.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <optional>
#include <string>

#include "app/program.h"
#include "frontend/session/mouse_script.h"
#include "frontend/session/session_recorder.h"
#include "frontend/web/web_front_end.h"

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
std::string scriptMessage;
bool running = false;
int shownWidth = 0;
int shownHeight = 0;

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  if (running) frontEnd.OnKey(event->key);
  return EM_FALSE;  // the browser's own shortcuts keep working
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  frontEnd.OnBlur();
  return EM_FALSE;
}

void ListenOnce() {
  static bool listening = false;
  if (listening) return;
  listening = true;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKeyDown);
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
  frontEnd.Restart(play != 0 ? loaded : std::nullopt);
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

// Reads a mouse script (length bytes of text, named name in messages) for
// the next play; false if it has a bad line. zentorix_script_message says
// what it plays, or what is wrong with it.
EMSCRIPTEN_KEEPALIVE int zentorix_load_script(const char* text, int length, const char* name) {
  frontend::ScriptResult script =
      frontend::ParseMouseScript(std::string_view(text, static_cast<size_t>(length)), name);
  if (!script.ok) {
    loaded.reset();
    scriptMessage = script.error;
    return 0;
  }
  if (!script.end) {
    scriptMessage = "no end line: one frame, as zentorix-capture without --frames";
  } else {
    const std::string frames = std::to_string(script.end->frame);
    switch (script.end->kind) {
      case frontend::ScriptEndKind::kKey: scriptMessage = frames + " frames, then a key"; break;
      case frontend::ScriptEndKind::kButtons:
        scriptMessage = frames + " frames, ended by all three buttons";
        break;
      case frontend::ScriptEndKind::kSignal:
        scriptMessage = frames + " frames, then stop signal " + std::to_string(script.end->signal) +
                        " (exit code " + std::to_string(128 + script.end->signal) + ")";
        break;
    }
  }
  loaded = web_front::Playback{std::move(script.events), script.end};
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
