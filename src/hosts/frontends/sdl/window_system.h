// Finding the window system: SDL's video start-up with the display libraries'
// own complaints held back, and the one line that says why there is no window.
// No SDL in here, so it runs without a display.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sdl_front {

// What the environment says about the window system; empty when unset.
struct WindowSystemNames {
  std::string x11Display;      // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string videoDriver;     // SDL_VIDEODRIVER
};

WindowSystemNames WindowSystemNamesFromEnvironment();

// Why no window can be opened, naming the display that was tried, for a line
// "zentorix-demo: no window system: <reason>". sdlError is SDL's own reason
// when its start failed (empty when it only found an invisible driver); it is
// shown only for a video driver the user asked for, which it names.
std::string NoWindowSystemReason(const WindowSystemNames& names, std::string_view sdlError);

// Writes that line on standard error, from the environment's names.
void ReportNoWindowSystem(std::string_view sdlError);

// The window system's start-up waits at most this long: a display that took
// the connection and never answers would hold it for ever.
inline constexpr int kStartLimitSeconds = 10;

// What the start-up waits for, "the display \":0\"" (or the Wayland one,
// or either), empty where no display is named.
std::string AwaitedDisplay(const WindowSystemNames& names);
// The line when the start-up outlasts its limit, and when a stop signal ends
// the process during it.
std::string StartExpiredLine(const WindowSystemNames& names, int seconds);
std::string StartStoppedLine(const WindowSystemNames& names);

// Runs start with standard error on the null device and returns its result.
// SDL tries each video driver in turn, and the libraries behind them print
// to standard error about a display that is not there (libwayland: the
// XDG_RUNTIME_DIR line); the user gets our one line instead. The process's
// own lines meanwhile (a stop, the start-up's time limit, a connection
// lost) still reach the standard error it had (frontend::MessageFd).
int WithStandardErrorSilenced(const std::function<int()>& start);

}  // namespace sdl_front
