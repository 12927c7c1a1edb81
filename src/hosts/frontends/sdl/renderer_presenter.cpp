#include "hosts/frontends/sdl/renderer_presenter.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "hosts/frontends/sdl/present_way.h"
#include "hosts/shared/picture/page_bounds.h"
#include "hosts/shared/picture/present_plan.h"

namespace sdl_front {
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

}  // namespace

std::unique_ptr<RendererPresenter> RendererPresenter::Create(SDL_Window* window) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) return nullptr;
  return std::unique_ptr<RendererPresenter>(new RendererPresenter(renderer));
}

RendererPresenter::RendererPresenter(SDL_Renderer* renderer) : renderer_(renderer) {
  targetsWork_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    const int w = info.max_texture_width;
    const int h = info.max_texture_height;
    maxTextureSize_ = (w > 0 && h > 0) ? std::min(w, h) : std::max(w, h);
    const std::string gl = GlRendererName(info);
    name_ = gl.empty() ? info.name : std::string(info.name) + " (" + gl + ")";
    software_ = IsSoftwareRenderer(info.name, (info.flags & SDL_RENDERER_ACCELERATED) != 0, gl);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

RendererPresenter::~RendererPresenter() {
  DestroyTextures();
  SDL_DestroyRenderer(renderer_);
}

void RendererPresenter::OnDeviceReset() {
  DestroyTextures();
}

void RendererPresenter::DestroyTextures() {
  if (pageTexture_ != nullptr) SDL_DestroyTexture(pageTexture_);
  if (scaledTexture_ != nullptr) SDL_DestroyTexture(scaledTexture_);
  pageTexture_ = nullptr;
  scaledTexture_ = nullptr;
  pageTextureSize_ = {};
  scaledTextureSize_ = {};
}

Size RendererPresenter::OutputSize() const {
  Size output;
  if (SDL_GetRendererOutputSize(renderer_, &output.w, &output.h) != 0) return {};
  return output;
}

// Brings the page texture up to date, in the rows that changed; `changed`
// says whether any did.
bool RendererPresenter::UploadPage(const pc::ScreenView& screen, bool& changed) {
  const Size size{screen.width, screen.height};
  changed = false;
  if (size.w <= 0 || size.h <= 0) return false;

  bool fresh = false;
  if (pageTexture_ == nullptr || !(pageTextureSize_ == size)) {
    if (pageTexture_ != nullptr) SDL_DestroyTexture(pageTexture_);
    pageTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, size.w, size.h);
    pageTextureSize_ = pageTexture_ != nullptr ? size : Size{};
    if (pageTexture_ == nullptr) return false;
    fresh = true;
  }

  const uint32_t* pixels = converter_.Convert(screen);
  const int pitch = size.w * static_cast<int>(sizeof *pixels);
  if (fresh || converter_.ConvertedWhole()) {
    changed = SDL_UpdateTexture(pageTexture_, nullptr, pixels, pitch) == 0;
    return changed;
  }
  if (!converter_.Changed()) return true;
  const Rect bounds = frontend::ChangedBounds(converter_.ChangedBlocks(), size.w, size.h);
  const SDL_Rect rows{0, bounds.y, size.w, bounds.h};  // whole rows: one run of memory
  changed = SDL_UpdateTexture(pageTexture_, &rows,
                              pixels + static_cast<ptrdiff_t>(bounds.y) * size.w, pitch) == 0;
  return true;
}

bool RendererPresenter::EnsureScaledTexture(Size size) {
  if (scaledTexture_ != nullptr && scaledTextureSize_ == size) return true;
  if (scaledTexture_ != nullptr) SDL_DestroyTexture(scaledTexture_);
  scaledTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     size.w, size.h);
  scaledTextureSize_ = scaledTexture_ != nullptr ? size : Size{};
  if (scaledTexture_ == nullptr) return false;
  SDL_SetTextureScaleMode(scaledTexture_, SDL_ScaleModeLinear);
  return true;
}

bool RendererPresenter::Present(const pc::ScreenView& screen, const WindowChanges& changes) {
  const Size output = OutputSize();
  const Rect picture = Place(output, {screen.width, screen.height});
  bool changed = false;
  if (picture.w <= 0 || picture.h <= 0 || !UploadPage(screen, changed)) return false;
  const bool resized = changes.resized || !(output == lastOutput_);
  if (frontend::PlanPresent(changed, changes.exposed, resized) ==
      frontend::PresentAction::kNothing) {
    return true;
  }

  // Crisp scaling: whole-number nearest-neighbour factors first, so every
  // pixel becomes the same block, then one smooth pass to the final size.
  SDL_Texture* shown = pageTexture_;
  const Size factor = frontend::PreScale(pageTextureSize_, picture, maxTextureSize_);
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
  // Square pixels at a whole multiple are the pre-scaled texture as it is.
  if (fit_ == PictureFit::kSquarePixels) SDL_SetTextureScaleMode(shown, SDL_ScaleModeNearest);

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect to{picture.x, picture.y, picture.w, picture.h};
  SDL_RenderCopy(renderer_, shown, nullptr, &to);
  SDL_RenderPresent(renderer_);
  lastOutput_ = output;
  ++stats_.presented;
  return true;
}

}  // namespace sdl_front
