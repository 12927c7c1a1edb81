#include "hosts/shared/desktop/desktop_front_end.h"

#include <cstdio>

#include "hosts/shared/process/console_read.h"
#include "hosts/shared/process/stop_signal.h"

namespace frontend {

void DesktopFrontEnd::ConsoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// A stop signal ends the wait as the end of input would.
bool DesktopFrontEnd::ConsoleReadLine(std::string& line) {
  return ReadStandardInputLine("zentorix-demo", line) == ConsoleRead::kLine;
}

// A stop signal (SIGINT, SIGTERM; Ctrl+C on Windows) ends it like a key.
bool DesktopFrontEnd::KeyPending() {
  PumpEvents();
  if (StopSignal() == 0) return keyPressed_;
  OnStopRequest();
  return true;
}

// Without a window there is no pointer, so no mouse driver either.
pc::MouseDriverChoice DesktopFrontEnd::StartGraphicsSystem() {
  windowSystem_ = StartWindowSystem();
  pc::MouseDriverChoice mouse;
  mouse.installed = windowSystem_;
  return mouse;
}

pc::AdapterInfo DesktopFrontEnd::Adapter() {
  pc::AdapterInfo info;
  info.present = windowSystem_;
  return info;
}

// The detecting InitGraph opens the window, the mode switch after it keeps
// it: the picture follows the mode's size at the next retrace.
void DesktopFrontEnd::OnGraphicsOpen(int width, int height) {
  screen_ = {width, height};
  if (windowSystem_ && !WindowOpen()) OpenWindow();
}

void DesktopFrontEnd::OnGraphicsClose(const pc::ScreenView& /*last*/) {
  screen_ = {};
  CloseWindow();
}

}  // namespace frontend
