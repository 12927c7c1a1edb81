/*
 * Reads the display variables from the environment and words the messages about a window system
 * that failed, took too long or was stopped while starting. The wording functions take the names
 * as arguments, so they give the same text for the same input; only ReportNoWindowSystem reads the
 * environment itself and prints. Values from outside pass through OneLine before they enter a
 * message.
 */
#include "hosts/frontends/sdl/window_system.h"

#include <cstdio>
#include <cstdlib>

#include "hosts/shared/process/standard_streams.h"

namespace sdl_front {

namespace {

// getenv gives null for an unset variable, from which no std::string may be built; unset and empty
// therefore look the same to the callers.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Text from outside on one line, whatever it holds.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    // A plain char may be signed, and bytes from 0x80 up would then compare below 0x20 and turn
    // UTF-8 letters into question marks.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '?';
  }
  return line;
}

std::string Quoted(std::string_view value) {
  return "\"" + OneLine(value) + "\"";
}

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
  // Both are needed: a driver name without an SDL error, or an error without a chosen driver,
  // leaves the reason as it is.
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

std::string AwaitedDisplay(const WindowSystemNames& names) {
  const std::string x11 = "the display " + Quoted(names.x11Display);
  const std::string wayland = "the Wayland display " + Quoted(names.waylandDisplay);
  // With both names set the result reads like: the display ":0" or the Wayland display
  // "wayland-0".
  if (names.waylandDisplay.empty()) return names.x11Display.empty() ? "" : x11;
  return names.x11Display.empty() ? wayland : x11 + " or " + wayland;
}

// Returned without a newline, unlike the line ReportNoWindowSystem writes. With no display named
// and 10 seconds it ends in "it did not start within 10 s".
std::string StartExpiredLine(const WindowSystemNames& names, int seconds) {
  const std::string awaited = AwaitedDisplay(names);
  return "zentorix-demo: no window system: " +
         (awaited.empty() ? "it did not start" : awaited + " did not answer") + " within " +
         std::to_string(seconds) + " s";
}

std::string StartStoppedLine(const WindowSystemNames& names) {
  const std::string awaited = AwaitedDisplay(names);
  return "zentorix-demo: stopped while the window system started" +
         (awaited.empty() ? "" : ", waiting for " + awaited);
}

// The guard lives until start has returned or thrown, so everything start does runs under it.
int WithStandardErrorSilenced(const std::function<int()>& start) {
  const frontend::StandardErrorSilenced silenced;
  return start();
}

}  // namespace sdl_front
