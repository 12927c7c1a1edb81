#include "frontend/sdl/sdl_front_end.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/common/console_read.h"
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

namespace {

// The OpenGL implementation behind an OpenGL renderer just made (its context
// is the current one), or nothing for other renderers.
std::string GlRendererName(const SDL_RendererInfo& info) {
  if (std::string_view(info.name).substr(0, 6) != "opengl" ||
      SDL_GL_GetCurrentContext() == nullptr) {
    return {};
  }
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  void* address = SDL_GL_GetProcAddress("glGetString");
  if (address == nullptr) return {};
  GetString getString = nullptr;
  static_assert(sizeof getString == sizeof address);
  std::memcpy(&getString, &address, sizeof getString);
  const GLubyte* name = getString(GL_RENDERER);
  return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// Four 8-bit channels, each a whole byte: what MixPixels blends.
bool FourByteChannels(const SDL_PixelFormat& format) {
  const auto byteMask = [](Uint32 mask) {
    return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u;
  };
  return format.BytesPerPixel == 4 && byteMask(format.Rmask) && byteMask(format.Gmask) &&
         byteMask(format.Bmask);
}

}  // namespace

SdlFrontEnd::SdlFrontEnd() {
  const char* stats = std::getenv("ZENTORIX_STATS");
  statsWanted_ = stats != nullptr && std::string_view(stats) == "1";
}

SdlFrontEnd::~SdlFrontEnd() {
  CloseWindow();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  ReportStats();
}

void SdlFrontEnd::ReportStats() {
  if (!statsWanted_) return;
  std::fprintf(
      stderr, "zentorix-demo: %llu frames presented, %llu retraces in %.2f s, through %s\n",
      static_cast<unsigned long long>(presented_), static_cast<unsigned long long>(retraces_),
      openSeconds_, presentWay_.empty() ? "no window" : presentWay_.c_str());
  if (sentRects_ > 0 && presented_ > 0) {
    std::fprintf(stderr, "zentorix-demo: %.1f rectangles and %.0f pixels sent a frame\n",
                 static_cast<double>(sentRects_) / static_cast<double>(presented_),
                 static_cast<double>(sentPixels_) / static_cast<double>(presented_));
  }
}

void SdlFrontEnd::ConsoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// A stop signal ends the wait as the end of input would.
bool SdlFrontEnd::ConsoleReadLine(std::string& line) {
  return frontend::ReadConsoleLine(0, line) == frontend::ConsoleRead::kLine;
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
  ++retraces_;
  // Hidden or minimised, the retraces keep their pace but draw nothing.
  if (window_ == nullptr || !WindowVisible()) return;
  if (surfacePath_) {
    PresentThroughSurface(shownPage);
  } else if (renderer_ != nullptr) {
    PresentThroughRenderer(shownPage);
  }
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

// The program asks for the keyboard, the mouse and the retrace within a
// fraction of a millisecond of each other; one look at the window system's
// queue serves them all. Each look costs a few system calls, each SDL_PollEvent
// a look of its own: hence one SDL_PumpEvents, then the queue as it is.
void SdlFrontEnd::PumpEvents() {
  if (!videoStarted_) return;
  const int64_t now = clock_.NowNs();
  if (pumped_ && now - pumpedNs_ < kPumpIntervalNs) return;
  pumped_ = true;
  pumpedNs_ = now;
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (event.type) {
      case SDL_QUIT:
        keyPressed_ = true;  // closing the window ends the program like a key
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: keyPressed_ = true; break;
          case SDL_WINDOWEVENT_ENTER: pointerSeen_ = true; break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED: windowExposed_ = true; break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: layoutChanged_ = true; break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        if (!IsModifierKey(event.key.keysym.scancode)) keyPressed_ = true;
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN: pointerSeen_ = true; break;
      case SDL_RENDER_DEVICE_RESET:
        DestroyTextures();  // made again at the next retrace
        break;
      case SDL_RENDER_TARGETS_RESET: windowExposed_ = true; break;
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
  if (window_ != nullptr && CreateRenderer()) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      const std::string gl = GlRendererName(info);
      const std::string name = gl.empty() ? info.name : std::string(info.name) + " (" + gl + ")";
      presentWay_ = "the renderer " + name;
      // A renderer the user named (SDL_RENDER_DRIVER) is kept whatever it is.
      const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
      if ((named == nullptr || *named == '\0') &&
          IsSoftwareRenderer(info.name, (info.flags & SDL_RENDERER_ACCELERATED) != 0, gl)) {
        DestroyTextures();
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        if (UseWindowSurface()) {
          presentWay_ = "the window surface, the renderer " + name + " drawing in software";
        } else {
          CreateRenderer();
        }
      }
    }
  }
  if (renderer_ == nullptr && !surfacePath_) {
    std::fprintf(stderr, "zentorix-demo: cannot open the window: %s\n", SDL_GetError());
    CloseWindow();
    pc::HaltProgram(1);
  }
  openedNs_ = clock_.NowNs();

  // The program never shows the mouse cursor; neither does the window.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StopTextInput();
}

bool SdlFrontEnd::CreateRenderer() {
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) return false;

  targetsWork_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  SDL_RendererInfo info;
  maxTextureSize_ = 0;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    const int w = info.max_texture_width;
    const int h = info.max_texture_height;
    maxTextureSize_ = (w > 0 && h > 0) ? std::min(w, h) : std::max(w, h);
  }
  converter_ = std::make_unique<pc::PageConverter>();
  lastOutput_ = {};

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

// The window's own surface, as the platform's window system gives it (on X11
// shared memory put into the window), not one SDL keeps as a texture.
bool SdlFrontEnd::UseWindowSurface() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || !FourByteChannels(*surface->format)) return false;
  for (size_t i = 0; i < surfaceColours_.size(); ++i) {
    const uint32_t rgb = pc::kEgaPalette[i];
    surfaceColours_[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16),
                                    static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
  }
  changes_ = std::make_unique<pc::PageChanges>();
  surfacePath_ = true;
  surface_ = nullptr;  // the first present draws everything
  return true;
}

void SdlFrontEnd::CloseWindow() {
  DestroyTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_ != nullptr) {
    openSeconds_ += static_cast<double>(clock_.NowNs() - openedNs_) / kNanosPerSecond;
    SDL_DestroyWindow(window_);
    SDL_ShowCursor(SDL_ENABLE);
  }
  window_ = nullptr;
  surfacePath_ = false;
  surface_ = nullptr;
  surfacePixels_ = nullptr;
  converter_.reset();
  changes_.reset();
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
  if (surfacePath_) {
    if (surface_ != nullptr) return surfaceSize_;
    // Before the first present: the window's size, which is its pixels on a
    // window system that gives windows a surface of their own.
    SDL_GetWindowSize(window_, &output.w, &output.h);
    return output;
  }
  if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &output.w, &output.h) != 0) {
    return {};
  }
  return output;
}

// Brings the page texture up to date, in the rows that changed; `changed`
// says whether any did.
bool SdlFrontEnd::UploadPage(int page, bool& changed) {
  const Size size{pc::ScreenWidth(), pc::ScreenHeight()};
  changed = false;
  if (size.w <= 0 || size.h <= 0 || converter_ == nullptr) return false;

  bool fresh = false;
  if (pageTexture_ == nullptr || !(pageTextureSize_ == size)) {
    if (pageTexture_ != nullptr) SDL_DestroyTexture(pageTexture_);
    pageTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, size.w, size.h);
    pageTextureSize_ = pageTexture_ != nullptr ? size : Size{};
    if (pageTexture_ == nullptr) return false;
    fresh = true;
  }

  const uint32_t* pixels = converter_->Convert(page);
  const int pitch = size.w * static_cast<int>(sizeof *pixels);
  if (fresh || converter_->ConvertedWhole()) {
    changed = SDL_UpdateTexture(pageTexture_, nullptr, pixels, pitch) == 0;
    return changed;
  }
  if (!converter_->Changed()) return true;
  const uint64_t* blocks = converter_->ChangedBlocks();
  int top = size.h;
  int bottom = 0;
  for (int y = 0; y < size.h; ++y) {
    for (int w = 0; w < pc::kBlockWordsPerRow; ++w) {
      if (blocks[static_cast<size_t>(y) * pc::kBlockWordsPerRow + static_cast<size_t>(w)] != 0) {
        top = std::min(top, y);
        bottom = y + 1;
      }
    }
  }
  const SDL_Rect rows{0, top, size.w, bottom - top};
  changed = SDL_UpdateTexture(pageTexture_, &rows, pixels + static_cast<ptrdiff_t>(top) * size.w,
                              pitch) == 0;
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

void SdlFrontEnd::PresentThroughRenderer(int page) {
  const Size output = OutputSize();
  const Rect picture = PictureRect(output);
  bool changed = false;
  if (picture.w <= 0 || picture.h <= 0 || !UploadPage(page, changed)) return;
  const bool resized = layoutChanged_ || !(output == lastOutput_);
  if (PlanPresent(changed, windowExposed_, resized) == PresentAction::kNothing) return;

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
  lastOutput_ = output;
  windowExposed_ = false;
  layoutChanged_ = false;
  ++presented_;
}

void SdlFrontEnd::PresentThroughSurface(int page) {
  const Size pageSize{pc::ScreenWidth(), pc::ScreenHeight()};
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after a resize
  if (surface == nullptr || pageSize.w <= 0 || pageSize.h <= 0 || changes_ == nullptr) return;
  changes_->Update(page);
  const Size size{surface->w, surface->h};
  const bool layout = layoutChanged_ || surface != surface_ || surface->pixels != surfacePixels_ ||
                      !(size == surfaceSize_) || changes_->Whole();
  const PresentAction action = PlanPresent(changes_->Changed(), windowExposed_, layout);
  if (action == PresentAction::kNothing) return;

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (action == PresentAction::kRedraw) {
    surface_ = surface;
    surfacePixels_ = surface->pixels;
    surfaceSize_ = size;
    picture_ = PictureRect(size);
    scaler_.Configure(pageSize, {picture_.w, picture_.h}, PreScale(pageSize, picture_, 0),
                      surfaceColours_);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  const ptrdiff_t pitch = surface->pitch / 4;
  uint32_t* origin = static_cast<uint32_t*>(surface->pixels) + picture_.y * pitch + picture_.x;
  rewritten_.clear();
  if (action == PresentAction::kRedraw || changes_->Changed()) {
    scaler_.Scale(pc::PageData(page), pc::kMaxWidth,
                  action == PresentAction::kRedraw ? nullptr : changes_->ChangedBlocks(), origin,
                  pitch, rewritten_);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (action == PresentAction::kChanges) {
    updateRects_.clear();
    for (const Rect& r : rewritten_) {
      updateRects_.push_back(SDL_Rect{picture_.x + r.x, picture_.y + r.y, r.w, r.h});
    }
    if (updateRects_.empty()) return;
    SDL_UpdateWindowSurfaceRects(window_, updateRects_.data(),
                                 static_cast<int>(updateRects_.size()));
    for (const SDL_Rect& r : updateRects_) {
      sentPixels_ += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
    }
    sentRects_ += updateRects_.size();
  } else {
    SDL_UpdateWindowSurface(window_);
    sentPixels_ += static_cast<uint64_t>(size.w) * static_cast<uint64_t>(size.h);
    ++sentRects_;
  }
  windowExposed_ = false;
  layoutChanged_ = false;
  ++presented_;
}

}  // namespace sdl_front
