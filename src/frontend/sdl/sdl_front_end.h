// The PC's devices on a desktop through SDL2: the display in a window, the
// mouse from the pointer over it, the keyboard from its key presses, the
// console on stdin and stdout.
#pragma once

#include <string>
#include <string_view>

#include "frontend/sdl/retrace_pacer.h"
#include "frontend/sdl/window_math.h"
#include "pc/frontend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace sdl_front {

inline constexpr char kWindowTitle[] = "Erste Zentorix-Demo";

class SdlFrontEnd final : public pc::FrontEnd {
 public:
  SdlFrontEnd() = default;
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
  void CloseWindow();
  void DestroyTextures();
  bool WindowVisible() const;
  Size OutputSize() const;
  bool UploadPage(int page);
  bool EnsureScaledTexture(Size size);
  void Present(int page);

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
  Size screen_;  // the graphics mode's pixels

  bool keyPressed_ = false;
  bool pointerSeen_ = false;

  SteadyPacerClock clock_;
  RetracePacer pacer_{clock_};
};

}  // namespace sdl_front
