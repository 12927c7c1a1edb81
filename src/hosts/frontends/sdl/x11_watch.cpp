/*
 * Turns X11 errors into a reason the program can ask for, instead of Xlib's default of ending the
 * process. WatchX11Errors installs the handlers, SetX11Stage tells them which message fits, and
 * WatchX11Connection names the window's connection. From then on losing that connection is only
 * recorded, for X11Lost to report; a loss on any other connection ends the process. Built without
 * X11, the same functions do nothing.
 */
#include "hosts/frontends/sdl/x11_watch.h"

#ifndef ZENTORIX_HAVE_X11

namespace sdl_front {

void WatchX11Errors() {}
void WatchX11Connection(SDL_Window*) {}
void SetX11Stage(X11Stage) {}
std::string X11Lost() {
  return {};
}

}  // namespace sdl_front

#else

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

#include "hosts/shared/process/stop_signal.h"

namespace sdl_front {
namespace {

// Set by the handlers, which run inside the Xlib call that met the error, and
// read once that call has returned.
std::atomic<bool> connectionLost{false};
std::atomic<bool> refused{false};
// Holds a real error only once refused is set.
XErrorEvent firstRefusal{};
Window watchedWindow = 0;
Display* watchedDisplay = nullptr;
std::string displayName;
std::atomic<X11Stage> stage{X11Stage::kStarting};

// Keeps the first refusal, as later ones are often just its consequences. Returning lets the
// program go on; Xlib ignores the value.
int OnRequestRefused(Display*, XErrorEvent* error) {
  if (!refused.exchange(true)) firstRefusal = *error;
  return 0;
}

// Xlib calls this handler, then the connection's exit handler; where both
// return, the connection is marked dead and every later call on it returns
// at once.
int OnConnectionLost(Display* display) {
  // Before WatchX11Connection has run, watchedDisplay is null, so a loss during start-up falls
  // through to the messages below.
  if (display != nullptr && display == watchedDisplay) {
    connectionLost = true;
    return 0;
  }
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  const std::string lost = std::string("the connection to the X server \"") +
                           (name != nullptr ? name : "") + "\" was lost";
  switch (stage.load()) {
    // The cases have no break and rely on EndProcessNow not returning.
    case X11Stage::kStarting:
      frontend::EndProcessNow("zentorix-demo: no window system: " + lost + " while it started",
                              "the window system did not start", 1, 1);
    case X11Stage::kOpeningWindow:
      frontend::EndProcessNow("zentorix-demo: cannot open the window: " + lost,
                              "the window did not open", 1, 1);
    case X11Stage::kOpen: break;
  }
  frontend::EndProcessNow("zentorix-demo: " + lost + "; the session ended at once",
                          "the connection to the X server was lost", 4, 3);
}
// Empty on purpose: it replaces Xlib's default exit handler, which would end the process.
void OnConnectionLostExit(Display*, void*) {}

}  // namespace

void WatchX11Errors() {
  XSetErrorHandler(OnRequestRefused);
  XSetIOErrorHandler(OnConnectionLost);
}

void WatchX11Connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks the version in the struct, so it must be filled in before the call.
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
    return;
  }
  Display* display = info.info.x11.display;
  // Set before watchedDisplay, since from that assignment on OnConnectionLost returns for this
  // display and Xlib goes on to the exit handler.
  XSetIOErrorExitHandler(display, OnConnectionLostExit, nullptr);
  watchedDisplay = display;
  watchedWindow = info.info.x11.window;
  // Copied now, so that X11Lost can name the display without touching a dead connection.
  const char* name = DisplayString(display);
  displayName = name != nullptr ? name : "";
}

void SetX11Stage(X11Stage now) {
  stage = now;
}

std::string X11Lost() {
  // Tested first, because the refusal text further down is fetched through the display.
  if (connectionLost) return "the connection to the X server \"" + displayName + "\" was lost";
  if (!refused) return {};
  const XErrorEvent& e = firstRefusal;
  // The id is compared as well, since the same error codes can concern another window or drawable.
  if (e.resourceid == watchedWindow && (e.error_code == BadWindow || e.error_code == BadDrawable)) {
    return "the window was destroyed from outside";
  }
  char text[160] = "";
  XGetErrorText(e.display, e.error_code, text, sizeof text);
  // Ends in the major and minor request codes, such as "(request 42.0)"; core X requests have
  // minor code 0.
  return std::string("the X server refused a request: ") + text + " (request " +
         std::to_string(e.request_code) + "." + std::to_string(e.minor_code) + ")";
}

}  // namespace sdl_front

#endif
