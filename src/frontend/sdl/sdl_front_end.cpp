#include "frontend/sdl/sdl_front_end.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>

#include "frontend/common/stop_signal.h"
#include "pc/console.h"
#include "pc/graph.h"
#include "pc/mouse_driver.h"

namespace sdl_front {

static_assert(hid_key::kCapsLock == SDL_SCANCODE_CAPSLOCK);
static_assert(hid_key::kScrollLock == SDL_SCANCODE_SCROLLLOCK);
static_assert(hid_key::kNumLock == SDL_SCANCODE_NUMLOCKCLEAR);
static_assert(hid_key::kLeftCtrl == SDL_SCANCODE_LCTRL);
static_assert(hid_key::kLeftShift == SDL_SCANCODE_LSHIFT);
static_assert(hid_key::kLeftAlt == SDL_SCANCODE_LALT);
static_assert(hid_key::kLeftGui == SDL_SCANCODE_LGUI);
static_assert(hid_key::kRightCtrl == SDL_SCANCODE_RCTRL);
static_assert(hid_key::kRightShift == SDL_SCANCODE_RSHIFT);
static_assert(hid_key::kRightAlt == SDL_SCANCODE_RALT);
static_assert(hid_key::kRightGui == SDL_SCANCODE_RGUI);
static_assert(hid_key::kModeSwitch == SDL_SCANCODE_MODE);

SdlFrontEnd::~SdlFrontEnd() {
  CloseWindow();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

void SdlFrontEnd::ConsoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

bool SdlFrontEnd::ConsoleReadLine(std::string& line) {
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool SdlFrontEnd::KeyPending() {
  PumpEvents();
  return keyPressed_ || frontend::StopSignal() != 0;  // SIGINT/SIGTERM end it like a key
}

void SdlFrontEnd::StartGraphicsSystem() {
  // A drag that leaves the window keeps reporting, to the window.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
  // The click that focuses the window is a button press like any other.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A desktop window, not a full-screen game: the compositor may keep it.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SIGINT and SIGTERM are ours: they end the run after the frame, with 128 + signal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

  windowSystem_ = false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    videoStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (IsInvisibleFallback(driver ? driver : "", requested ? requested : "")) {
      std::fprintf(stderr, "zentorix-demo: no window system (only SDL's %s video driver)\n",
                   driver);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoStarted_ = false;
    } else {
      windowSystem_ = true;
    }
  } else {
    std::fprintf(stderr, "zentorix-demo: no window system: %s\n", SDL_GetError());
  }

  // Without a window there is no pointer, so no mouse driver either.
  if (windowSystem_) {
    pc::InstallMouseDriver();
  } else {
    pc::InstallNoMouseDriver(pc::NoMouseDriver::kSegmentZero);
  }
}

pc::AdapterInfo SdlFrontEnd::Adapter() {
  pc::AdapterInfo info;
  info.present = windowSystem_;
  return info;
}

void SdlFrontEnd::OnGraphicsOpen(int, int) {
  // The detecting InitGraph opens the window, the mode switch after it keeps
  // it: the page texture follows the mode's size at the next retrace.
  if (windowSystem_ && window_ == nullptr) OpenWindow();
}

void SdlFrontEnd::OnGraphicsClose() {
  CloseWindow();
}

void SdlFrontEnd::OnVerticalRetrace(int shownPage) {
  PumpEvents();
  pacer_.AwaitRetrace();
  // Hidden or minimised, the retraces keep their pace but draw nothing.
  if (renderer_ != nullptr && WindowVisible()) Present(shownPage);
}

pc::MouseSample SdlFrontEnd::SampleMouse() {
  PumpEvents();
  pc::MouseSample sample;
  if (window_ == nullptr) return sample;

  int x = 0;
  int y = 0;
  const Uint32 held = SDL_GetMouseState(&x, &y);
  sample.buttons = DriverButtons((held & SDL_BUTTON_LMASK) != 0, (held & SDL_BUTTON_RMASK) != 0,
                                 (held & SDL_BUTTON_MMASK) != 0);
  // Until the pointer first comes over the window the driver keeps its own.
  if (!pointerSeen_ || !pc::GraphicsActive()) return sample;

  Size window;
  SDL_GetWindowSize(window_, &window.w, &window.h);
  const Size output = OutputSize();
  if (const auto at = PointerToDriver(x, y, window, output, PictureRect(output),
                                      {pc::ScreenWidth(), pc::ScreenHeight()})) {
    sample.hasPosition = true;
    sample.x = at->x;
    sample.y = at->y;
  }
  return sample;
}

void SdlFrontEnd::PumpEvents() {
  if (!videoStarted_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        keyPressed_ = true;  // closing the window ends the program like a key
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) keyPressed_ = true;
        if (event.window.event == SDL_WINDOWEVENT_ENTER) pointerSeen_ = true;
        break;
      case SDL_KEYDOWN:
        if (!IsModifierKey(event.key.keysym.scancode)) keyPressed_ = true;
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN: pointerSeen_ = true; break;
      case SDL_RENDER_DEVICE_RESET:
        DestroyTextures();  // made again at the next retrace
        break;
      default: break;
    }
  }
}

void SdlFrontEnd::OpenWindow() {
  Size usable = kBaseWindow;
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) usable = {bounds.w, bounds.h};
  const Size size = DefaultWindowSize(usable);

  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(0), size.w, size.h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ != nullptr) {
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) {
    std::fprintf(stderr, "zentorix-demo: cannot open the window: %s\n", SDL_GetError());
    CloseWindow();
    pc::HaltProgram(1);
  }

  targetsWork_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  SDL_RendererInfo info;
  maxTextureSize_ = 0;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    const int w = info.max_texture_width;
    const int h = info.max_texture_height;
    maxTextureSize_ = (w > 0 && h > 0) ? std::min(w, h) : std::max(w, h);
  }

  // The program never shows the mouse cursor; neither does the window.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StopTextInput();

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

void SdlFrontEnd::CloseWindow() {
  DestroyTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    SDL_ShowCursor(SDL_ENABLE);
  }
  window_ = nullptr;
}

void SdlFrontEnd::DestroyTextures() {
  if (pageTexture_ != nullptr) SDL_DestroyTexture(pageTexture_);
  if (scaledTexture_ != nullptr) SDL_DestroyTexture(scaledTexture_);
  pageTexture_ = nullptr;
  scaledTexture_ = nullptr;
  pageTextureSize_ = {};
  scaledTextureSize_ = {};
}

bool SdlFrontEnd::WindowVisible() const {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  return (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

Size SdlFrontEnd::OutputSize() const {
  Size output;
  if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &output.w, &output.h) != 0) {
    return {};
  }
  return output;
}

bool SdlFrontEnd::UploadPage(int page) {
  const Size size{pc::ScreenWidth(), pc::ScreenHeight()};
  const uint8_t* pixels = pc::PageData(page);
  if (size.w <= 0 || size.h <= 0 || pixels == nullptr) return false;

  if (pageTexture_ == nullptr || !(pageTextureSize_ == size)) {
    if (pageTexture_ != nullptr) SDL_DestroyTexture(pageTexture_);
    pageTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, size.w, size.h);
    pageTextureSize_ = pageTexture_ != nullptr ? size : Size{};
    if (pageTexture_ == nullptr) return false;
  }

  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(pageTexture_, nullptr, &texels, &pitch) != 0) return false;
  for (int y = 0; y < size.h; ++y) {
    const uint8_t* from = pixels + static_cast<size_t>(y) * size.w;
    auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) +
                                           static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < size.w; ++x) to[x] = 0xFF000000u | pc::kEgaPalette[from[x] & 0x0F];
  }
  SDL_UnlockTexture(pageTexture_);
  return true;
}

bool SdlFrontEnd::EnsureScaledTexture(Size size) {
  if (scaledTexture_ != nullptr && scaledTextureSize_ == size) return true;
  if (scaledTexture_ != nullptr) SDL_DestroyTexture(scaledTexture_);
  scaledTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     size.w, size.h);
  scaledTextureSize_ = scaledTexture_ != nullptr ? size : Size{};
  if (scaledTexture_ == nullptr) return false;
  SDL_SetTextureScaleMode(scaledTexture_, SDL_ScaleModeLinear);
  return true;
}

void SdlFrontEnd::Present(int page) {
  const Size output = OutputSize();
  const Rect picture = PictureRect(output);
  if (picture.w <= 0 || picture.h <= 0 || !UploadPage(page)) return;

  // Crisp scaling: whole-number nearest-neighbour factors first, so every
  // pixel becomes the same block, then one smooth pass to the final size.
  SDL_Texture* shown = pageTexture_;
  const Size factor = PreScale(pageTextureSize_, picture, maxTextureSize_);
  bool preScaled = false;
  if (targetsWork_ && (factor.w > 1 || factor.h > 1) &&
      EnsureScaledTexture({pageTextureSize_.w * factor.w, pageTextureSize_.h * factor.h}) &&
      SDL_SetRenderTarget(renderer_, scaledTexture_) == 0) {
    SDL_SetTextureScaleMode(pageTexture_, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, pageTexture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = scaledTexture_;
    preScaled = true;
  }
  if (!preScaled) SDL_SetTextureScaleMode(pageTexture_, SDL_ScaleModeLinear);

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect to{picture.x, picture.y, picture.w, picture.h};
  SDL_RenderCopy(renderer_, shown, nullptr, &to);
  SDL_RenderPresent(renderer_);
}

}  // namespace sdl_front
