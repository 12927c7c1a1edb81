#include "hosts/frontends/sdl/x11_watch.h"

#ifndef ZENTORIX_HAVE_X11

namespace sdl_front {

void WatchX11Errors() {}
void WatchX11Connection(SDL_Window*) {}
std::string X11Lost() {
  return {};
}

}  // namespace sdl_front

#else

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace sdl_front {
namespace {

// Set by the handlers, which run inside the Xlib call that met the error, and
// read once that call has returned.
std::atomic<bool> connectionLost{false};
std::atomic<bool> refused{false};
XErrorEvent firstRefusal{};
Window watchedWindow = 0;
std::string displayName;

int OnRequestRefused(Display*, XErrorEvent* error) {
  if (!refused.exchange(true)) firstRefusal = *error;
  return 0;
}

// Xlib calls this handler, then the connection's exit handler; where both
// return, the connection is marked dead and every later call on it returns
// at once.
int OnConnectionLost(Display*) {
  connectionLost = true;
  return 0;
}
void OnConnectionLostExit(Display*, void*) {}

}  // namespace

void WatchX11Errors() {
  XSetErrorHandler(OnRequestRefused);
  XSetIOErrorHandler(OnConnectionLost);
}

void WatchX11Connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
    return;
  }
  Display* display = info.info.x11.display;
  XSetIOErrorExitHandler(display, OnConnectionLostExit, nullptr);
  watchedWindow = info.info.x11.window;
  const char* name = DisplayString(display);
  displayName = name != nullptr ? name : "";
}

std::string X11Lost() {
  if (connectionLost) return "the connection to the X server \"" + displayName + "\" was lost";
  if (!refused) return {};
  const XErrorEvent& e = firstRefusal;
  if (e.resourceid == watchedWindow && (e.error_code == BadWindow || e.error_code == BadDrawable)) {
    return "the window was destroyed from outside";
  }
  char text[160] = "";
  XGetErrorText(e.display, e.error_code, text, sizeof text);
  return std::string("the X server refused a request: ") + text + " (request " +
         std::to_string(e.request_code) + "." + std::to_string(e.minor_code) + ")";
}

}  // namespace sdl_front

#endif
