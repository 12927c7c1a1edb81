// The half of a desktop window's front end that both windows share, written
// once: the console on the standard streams, the keyboard as a key press, a
// closed window or a stop signal, the graphics system's start (a window
// system or none, and so a mouse driver or none), the window opened with the
// graphics mode and closed with it. Each window derives it and keeps what is
// its own: its window system, its events, its picture and its pointer.
#pragma once

#include <string>
#include <string_view>

#include "hosts/shared/desktop/demo_options.h"
#include "hosts/shared/picture/layout.h"
#include "pc/frontend.h"

namespace frontend {

class DesktopFrontEnd : public pc::FrontEnd {
 public:
  explicit DesktopFrontEnd(const DemoOptions& options) : options_(options) {}
  DesktopFrontEnd(const DesktopFrontEnd&) = delete;
  DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

  void ConsoleWrite(std::string_view text) final;
  bool ConsoleReadLine(std::string& line) final;

  bool KeyPending() final;

  pc::MouseDriverChoice StartGraphicsSystem() final;
  pc::AdapterInfo Adapter() final;

  void OnGraphicsOpen(int width, int height) final;
  void OnGraphicsClose(const pc::ScreenView& last) final;

  // Why the window went away from outside (its display ended, the window was
  // destroyed), empty while it is there. The program then ends as if the
  // window had been closed.
  const std::string& WindowLost() const { return lost_; }

 protected:
  // The window's own half. StartWindowSystem says whether there is a window
  // system to open a window on (and on stderr why not); PumpEvents takes the
  // events that came, OpenWindow and CloseWindow open and close the window.
  virtual bool StartWindowSystem() = 0;
  virtual void PumpEvents() = 0;
  virtual bool WindowOpen() const = 0;
  virtual void OpenWindow() = 0;
  virtual void CloseWindow() = 0;
  // The key test saw a stop request; a window that must keep the outputs
  // from the grace time while it closes holds them from here.
  virtual void OnStopRequest() {}

  const DemoOptions options_;
  bool windowSystem_ = false;
  bool keyPressed_ = false;   // a key, or the window closed: the program ends
  bool pointerSeen_ = false;  // the pointer came over the window
  // Why the window went away from outside, or empty; the window that can
  // lose its window so sets it.
  std::string lost_;
  Size screen_;  // the graphics mode's, while it is on
};

}  // namespace frontend
