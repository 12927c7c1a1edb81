// The PC's devices on a Windows desktop through the Win32 API alone: the
// display in a window drawn with GDI, the mouse from the pointer over it, the
// keyboard from its key presses, the console on the standard streams.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/frontends/win32/win32_clock.h"
#include "hosts/shared/desktop/crisp_scaler.h"
#include "hosts/shared/desktop/demo_options.h"
#include "hosts/shared/desktop/desktop_front_end.h"
#include "hosts/shared/pacing/retrace_pacer.h"
#include "hosts/shared/picture/layout.h"
#include "hosts/shared/picture/page_converter.h"
#include "hosts/shared/picture/stereo_view.h"
#include "hosts/shared/process/stop_signal.h"
#include "hosts/shared/session/input.h"
#include "pc/frontend.h"

namespace win32_front {

inline constexpr wchar_t kWindowTitle[] = L"Erste Zentorix-Demo";

// Keys by Windows' virtual-key code (and, for Shift, Ctrl and Alt, whether
// the right-hand one was pressed) as their USB HID usage, where they are
// modifiers; 0 for every other key.
int ModifierHidKey(WPARAM virtualKey, bool rightHand);

// Windows ends the program by closing the window; nothing takes it away from
// outside without that, so the window is never lost.
class Win32FrontEnd final : public frontend::DesktopFrontEnd {
 public:
  explicit Win32FrontEnd(const frontend::DemoOptions& options);
  ~Win32FrontEnd() override;

  void OnVerticalRetrace(const pc::ScreenView& screen) override;
  pc::MouseSample SampleMouse() override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  bool StartWindowSystem() override;
  void PumpEvents() override;
  bool WindowOpen() const override { return window_ != nullptr; }
  void OpenWindow() override;
  void CloseWindow() override;
  void OnStopRequest() override {
    if (!stopSeen_) stopSeen_.emplace();
  }
  frontend::Size ClientSize() const;
  bool MakeBackBuffer(frontend::Size size);
  void FreeBackBuffer();
  void Present(const frontend::PaneScreens& panes);
  void Blit(HDC dc, const frontend::Rect& r);
  void NoteButtons(WPARAM state);

  frontend::PictureFit fit_;
  bool dwm_ = false;  // the compositor paces presents at the display's refresh
  HWND window_ = nullptr;

  // The picture as the window shows it, kept for repaints.
  HDC bufferDc_ = nullptr;
  HBITMAP buffer_ = nullptr;
  HGDIOBJ bufferOld_ = nullptr;
  uint32_t* pixels_ = nullptr;
  frontend::Size bufferSize_;
  frontend::Rect place_;  // the picture's place in the window
  // Each pane's place, scale and changes (one pane but in the views of two).
  std::array<frontend::Rect, 2> areas_{};
  std::array<frontend::CrispScaler, 2> scalers_;
  std::array<frontend::PageChanges, 2> changes_{frontend::PageChanges(true),
                                                frontend::PageChanges(true)};
  frontend::ViewScreens view_;
  frontend::PaneScreens panes_;      // as last presented
  frontend::ControlTap controlTap_;  // Ctrl alone: the next view
  uint64_t retraces_ = 0;
  std::vector<frontend::Rect> rewritten_;
  bool resized_ = false;
  bool exposed_ = false;

  // From the frame whose key test saw a stop request until the outputs are
  // written (this front end goes after them): closing the window may take
  // longer than the grace time (seconds under wine without a window
  // manager), and must not cost the outputs.
  std::optional<frontend::WritingOutputs> stopSeen_;
  uint16_t buttons_ = 0;
  int pointerX_ = 0;
  int pointerY_ = 0;

  Win32Clock clock_;
  frontend::RetracePacer pacer_{clock_};
  // As on Linux: the next frame and its mouse reading run in this lead
  // before the retrace is due.
  static constexpr int64_t kPresentLeadNs = 2'000'000;
};

}  // namespace win32_front
