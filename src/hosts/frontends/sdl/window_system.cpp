#include "hosts/frontends/sdl/window_system.h"

#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sdl_front {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Text from outside on one line, whatever it holds.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '?';
  }
  return line;
}

std::string Quoted(std::string_view value) {
  return "\"" + OneLine(value) + "\"";
}

#ifndef _WIN32
// Standard error on the null device for as long as it lives.
class SilencedStandardError {
 public:
  SilencedStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Where it cannot be held back, the complaints come through: no harm beyond that.
    if (saved_ != -1 && null != -1) dup2(null, STDERR_FILENO);
    if (null != -1) close(null);
  }
  ~SilencedStandardError() {
    if (saved_ == -1) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  SilencedStandardError(const SilencedStandardError&) = delete;
  SilencedStandardError& operator=(const SilencedStandardError&) = delete;

 private:
  int saved_ = -1;
};
#endif

}  // namespace

WindowSystemNames WindowSystemNamesFromEnvironment() {
  return {Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"), Variable("SDL_VIDEODRIVER")};
}

std::string NoWindowSystemReason(const WindowSystemNames& names, std::string_view sdlError) {
  std::string reason;
  if (names.x11Display.empty() && names.waylandDisplay.empty()) {
    reason = "no display is set (neither DISPLAY nor WAYLAND_DISPLAY)";
  } else if (names.waylandDisplay.empty()) {
    reason = "cannot open the display " + Quoted(names.x11Display);
  } else if (names.x11Display.empty()) {
    reason = "cannot open the Wayland display " + Quoted(names.waylandDisplay);
  } else {
    reason = "cannot open the display " + Quoted(names.x11Display) + " nor the Wayland display " +
             Quoted(names.waylandDisplay);
  }
  if (!names.videoDriver.empty() && !sdlError.empty()) {
    reason += " (SDL_VIDEODRIVER=" + Quoted(names.videoDriver) + ": " + OneLine(sdlError) + ")";
  }
  return reason;
}

void ReportNoWindowSystem(std::string_view sdlError) {
  const std::string line = "zentorix-demo: no window system: " +
                           NoWindowSystemReason(WindowSystemNamesFromEnvironment(), sdlError) +
                           "\n";
  std::fputs(line.c_str(), stderr);
}

int WithStandardErrorSilenced(const std::function<int()>& start) {
#ifndef _WIN32
  const SilencedStandardError silenced;
#endif
  return start();
}

}  // namespace sdl_front
