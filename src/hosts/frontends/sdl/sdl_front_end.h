// The PC's devices on a desktop through SDL2: the display in a window, the
// mouse from the pointer over it, the keyboard from its key presses, the
// console on stdin and stdout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/frontends/sdl/presenter.h"
#include "hosts/shared/desktop/demo_options.h"
#include "hosts/shared/desktop/desktop_front_end.h"
#include "hosts/shared/pacing/duration_histogram.h"
#include "hosts/shared/pacing/retrace_pacer.h"
#include "hosts/shared/session/input.h"
#include "pc/frontend.h"

struct SDL_Window;

namespace sdl_front {

inline constexpr char kWindowTitle[] = "Erste Zentorix-Demo";

// The window, its events and the retrace pacing; the picture reaches the
// window through a presenter (presenter.h).
//
// ZENTORIX_STATS=1 in the environment: at the end, stderr gets how many
// frames were presented in how many retraces and seconds, and by which way,
// and how long the frames took from the end of the wait to their present.
//
// The window is lost when the X server ends or the window is destroyed from
// outside; the program then ends as if the window had been closed.
class SdlFrontEnd final : public frontend::DesktopFrontEnd {
 public:
  explicit SdlFrontEnd(const frontend::DemoOptions& options);
  ~SdlFrontEnd() override;

  void OnVerticalRetrace(const pc::ScreenView& screen) override;
  pc::MouseSample SampleMouse() override;

 private:
  bool StartWindowSystem() override;
  void PumpEvents() override;
  bool WindowOpen() const override { return window_ != nullptr; }
  void OpenWindow() override;
  void CloseWindow() override;
  void NoteLostWindow();
  void NextView();
  bool WindowVisible() const;
  void ReportStats();

  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  frontend::ViewScreens view_;
  PaneScreens panes_;                // as last presented
  frontend::ControlTap controlTap_;  // Ctrl alone: the next view
  WindowChanges windowChanges_;      // since the last present

  // Short enough to keep the mouse reading fresh, long enough for the
  // frame and its present when the machine is busy (the frame takes about
  // 0.2 ms; see docs/performance.md).
  static constexpr int64_t kPresentLeadNs = 2'000'000;
  int64_t wokeNs_ = 0;  // when the wait for the present last ended
  frontend::DurationHistogram frameTimes_;

  bool statsWanted_ = false;
  bool windowOpened_ = false;
  std::string presentWay_;
  uint64_t retraces_ = 0;
  PresentStats presentStats_;  // of the windows closed
  int64_t openedNs_ = 0;
  double openSeconds_ = 0;

  // Events are looked for at most once in this long.
  static constexpr int64_t kPumpIntervalNs = 2'000'000;
  bool pumped_ = false;
  int64_t pumpedNs_ = 0;

  frontend::SteadyPacerClock clock_;
  frontend::RetracePacer pacer_{clock_};
};

}  // namespace sdl_front
