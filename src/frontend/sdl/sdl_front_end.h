// The PC's devices on a desktop through SDL2: the display in a window, the
// mouse from the pointer over it, the keyboard from its key presses, the
// console on stdin and stdout.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/sdl/crisp_scaler.h"
#include "frontend/sdl/retrace_pacer.h"
#include "frontend/sdl/window_math.h"
#include "pc/frontend.h"
#include "pc/page_converter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;

namespace sdl_front {

inline constexpr char kWindowTitle[] = "Erste Zentorix-Demo";

// The picture reaches the window one of two ways. Through a renderer (a GPU
// as a rule): the page is a streaming texture, updated where it changed, and
// a present draws it pre-scaled into a target texture and then smoothly to
// the window. Where the renderer draws in software that would cost a whole
// window of pixel work a frame, so the window's own surface takes the
// picture instead, scaled on the CPU where it changed and sent on in those
// rectangles only. Either way a retrace whose picture did not change sends
// nothing.
//
// ZENTORIX_STATS=1 in the environment: at the end, stderr gets how many
// frames were presented in how many retraces and seconds, and by which way.
class SdlFrontEnd final : public pc::FrontEnd {
 public:
  SdlFrontEnd();
  ~SdlFrontEnd() override;
  SdlFrontEnd(const SdlFrontEnd&) = delete;
  SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

  void ConsoleWrite(std::string_view text) override;
  bool ConsoleReadLine(std::string& line) override;

  bool KeyPending() override;

  void StartGraphicsSystem() override;
  pc::AdapterInfo Adapter() override;

  void OnGraphicsOpen(int width, int height) override;
  void OnGraphicsClose() override;
  void OnVerticalRetrace(int shownPage) override;

  pc::MouseSample SampleMouse() override;

 private:
  void PumpEvents();
  void OpenWindow();
  bool CreateRenderer();
  bool UseWindowSurface();
  void CloseWindow();
  void DestroyTextures();
  bool WindowVisible() const;
  Size OutputSize() const;
  bool UploadPage(int page, bool& changed);
  bool EnsureScaledTexture(Size size);
  void PresentThroughRenderer(int page);
  void PresentThroughSurface(int page);
  void ReportStats();

  bool videoStarted_ = false;
  bool windowSystem_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* pageTexture_ = nullptr;  // the page as it is, one texel a pixel
  Size pageTextureSize_;
  SDL_Texture* scaledTexture_ = nullptr;  // the page pre-scaled by whole factors
  Size scaledTextureSize_;
  bool targetsWork_ = false;
  int maxTextureSize_ = 0;
  Size lastOutput_;  // the renderer's output size at the last present

  // The window-surface way.
  bool surfacePath_ = false;
  SDL_Surface* surface_ = nullptr;  // as last drawn into; SDL owns it
  void* surfacePixels_ = nullptr;
  Size surfaceSize_;
  Rect picture_;                               // where the picture lies on the surface
  std::array<uint32_t, 16> surfaceColours_{};  // the palette in the surface's format
  std::unique_ptr<pc::PageChanges> changes_;
  CrispScaler scaler_;
  std::vector<Rect> rewritten_;
  std::vector<SDL_Rect> updateRects_;

  std::unique_ptr<pc::PageConverter> converter_;  // the renderer way
  bool windowExposed_ = false;                    // the window lost what it showed
  bool layoutChanged_ = false;                    // the window's size changed

  bool statsWanted_ = false;
  std::string presentWay_;
  uint64_t retraces_ = 0;
  uint64_t presented_ = 0;
  uint64_t sentRects_ = 0;  // through the window surface
  uint64_t sentPixels_ = 0;
  int64_t openedNs_ = 0;
  double openSeconds_ = 0;

  // Events are looked for at most once in this long.
  static constexpr int64_t kPumpIntervalNs = 2'000'000;
  bool pumped_ = false;
  int64_t pumpedNs_ = 0;

  bool keyPressed_ = false;
  bool pointerSeen_ = false;

  SteadyPacerClock clock_;
  RetracePacer pacer_{clock_};
};

}  // namespace sdl_front
