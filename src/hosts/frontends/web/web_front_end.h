// The PC's devices in a web page: the display on a canvas, the mouse from the
// pointer over it, the keyboard from the page's key presses, the console in a
// panel beside the picture. The page's own script (page.js) owns the canvas
// and the panel; this side decides what they show and when.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/frontends/web/animation_frame_clock.h"
#include "hosts/frontends/web/web_input.h"
#include "hosts/shared/pacing/duration_histogram.h"
#include "hosts/shared/pacing/retrace_pacer.h"
#include "hosts/shared/picture/layout.h"
#include "hosts/shared/picture/page_converter.h"
#include "hosts/shared/picture/picture.h"
#include "hosts/shared/picture/stereo_view.h"
#include "hosts/shared/session/mouse_script.h"
#include "hosts/shared/session/scripted_mouse.h"
#include "pc/frontend.h"

namespace web_front {

// A mouse script to play instead of the pointer: its reader, at its first
// line (the script is read as it is played), and its end line if it has one
// (without, the page plays it through its last event and then ends the run
// as a key does: the page has no --frames to say how long).
struct Playback {
  std::unique_ptr<frontend::ScriptReader> reader;
  std::optional<frontend::ScriptEnd> end;
};

class WebFrontEnd final : public pc::FrontEnd {
 public:
  // frames: the browser's animation frames (a test gives its own).
  explicit WebFrontEnd(FrameSource& frames);
  ~WebFrontEnd() override;
  WebFrontEnd(const WebFrontEnd&) = delete;
  WebFrontEnd& operator=(const WebFrontEnd&) = delete;

  // Before each run: forgets the last run's input, picture and figures. With
  // a playback the driver answers from its script, not from the pointer, and
  // the script's end ends the run (a key still ends it sooner).
  void Restart(std::optional<Playback> playback = std::nullopt);

  void ConsoleWrite(std::string_view text) override;
  bool ConsoleReadLine(std::string& line) override;
  bool KeyPending() override;
  pc::MouseDriverChoice StartGraphicsSystem() override;
  pc::AdapterInfo Adapter() override { return {}; }
  void OnGraphicsOpen(int width, int height) override;
  void OnGraphicsClose(const pc::ScreenView& last) override;
  void OnVerticalRetrace(const pc::ScreenView& screen) override;
  pc::MouseSample SampleMouse() override;

  // From the page: the pointer at (x, y) device pixels from the stage's top
  // left (outside it while a drag is captured), its buttons as the driver's
  // bits; the stage's size in device pixels; a key press (KeyboardEvent.key);
  // the page lost the focus, so no button or control is held any longer.
  void OnPointer(double x, double y, uint16_t buttons);
  void OnStageSize(int width, int height);
  void OnKey(std::string_view key);
  // The page's on-screen controls held by fingers, as the driver's button
  // bits: held with whatever the pointer holds.
  void OnControls(uint16_t buttons) { controls_ = buttons; }
  void OnBlur() { buttons_ = controls_ = 0; }
  // Lets go of the last run's script (its reader holds the whole file), so
  // that its memory can hold the next one. Only between runs.
  void ForgetScript() { script_ = frontend::ScriptedMouse(); }
  // How the canvas shows the stereo pair (frontend::StereoView), from the
  // next retrace on; the program runs the same in every view.
  void SetView(frontend::StereoView view);

  // The stop signal a played script's end line named, once the run has
  // reached it; 0 otherwise. The run's exit status is then 128 + it.
  int ScriptSignal() const { return scriptSignal_; }
  // The run plays a script.
  bool Playing() const { return playing_; }

  // For tests and measurements.
  uint64_t KeyTests() const { return keyTests_; }
  uint64_t Retraces() const { return retraces_; }
  double FirstFrameMs() const { return firstFrameMs_; }
  // How long the page worked in each frame: from the callback of the
  // animation frame that carried a retrace until the program waits for the
  // next one.
  const frontend::DurationHistogram& Work() const { return work_; }
  // The palette indices of the page the canvas shows (`width` bytes a row),
  // or null before the first picture.
  const uint8_t* ShownIndices(int& width, int& height);

 private:
  void Place(frontend::Size canvas, const frontend::PaneScreens& panes);
  void Present(const pc::ScreenView& screen);
  void KeepShownPage();

  // One conversion a pane; two panes are put side by side in `joined_`.
  std::array<std::unique_ptr<frontend::PageConverter>, 2> converters_;
  std::vector<uint32_t> joined_;
  frontend::ViewScreens view_;
  bool viewChanged_ = false;
  AnimationFrameClock clock_;
  std::optional<frontend::RetracePacer> pacer_;  // afresh each run
  frontend::DurationHistogram work_;
  double frameStartMs_ = -1;
  double firstFrameMs_ = -1;
  uint64_t keyTests_ = 0;
  uint64_t retraces_ = 0;
  bool keyPressed_ = false;

  bool pointerSeen_ = false;
  double pointerX_ = 0;
  double pointerY_ = 0;
  uint16_t buttons_ = 0;
  uint16_t controls_ = 0;
  bool playing_ = false;
  frontend::ScriptedMouse script_;
  std::optional<frontend::ScriptEnd> scriptEnd_;
  int scriptSignal_ = 0;

  frontend::Size stage_;  // device pixels
  // The canvas, the stage and the picture's place it was last placed for.
  frontend::Size placedScreen_;
  frontend::Size placedStage_{-1, -1};
  frontend::Rect placedPicture_;

  // The panes the canvas was last drawn from, and their screens.
  std::optional<frontend::PaneScreens> shown_;
  std::array<pc::ScreenView, 2> shownScreens_;
  std::optional<pc::ScreenView> lastScreen_;  // the PC's, at the last retrace
  bool graphicsOpen_ = false;
  frontend::Size screen_;   // the graphics mode's
  frontend::Picture kept_;  // that page when the graphics closed
};

}  // namespace web_front
