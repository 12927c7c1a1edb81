/*
 * Shows the panes through an SDL renderer. Present first brings the page textures up to date
 * through UploadPage, then asks PlanPresent whether there is anything to draw; if so, it clears
 * the output, gets a texture for each pane from Scaled and copies it into place. A pane keeps its
 * textures and its converter between presents, which is what lets an upload be limited to the
 * changed rows. OnDeviceReset only drops the textures, and the next Present makes them again.
 */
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
  // The first six letters cover "opengl", "opengles" and "opengles2"; without a current context
  // there is no implementation to ask.
  if (std::string_view(info.name).substr(0, 6) != "opengl" ||
      SDL_GL_GetCurrentContext() == nullptr) {
    return {};
  }
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  void* address = SDL_GL_GetProcAddress("glGetString");
  if (address == nullptr) return {};
  GetString getString = nullptr;
  static_assert(sizeof getString == sizeof address);
  // The bytes are copied because C++ does not guarantee a cast from an object pointer to a
  // function pointer; the assertion above keeps the sizes equal.
  std::memcpy(&getString, &address, sizeof getString);
  const GLubyte* name = getString(GL_RENDERER);
  return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

std::unique_ptr<RendererPresenter> RendererPresenter::Create(SDL_Window* window) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // The first call asks for acceleration and vsync together; if that fails, SDL's software
  // renderer is tried before giving up.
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
    // The smaller limit holds for both sides: 16384 by 8192 gives 8192. Where one is reported as 0
    // the other counts, and 0 by 0 stays 0.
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
  // The textures go first: destroying the renderer frees them too, and the pointers in panes_
  // would then dangle.
  DestroyTextures();
  SDL_DestroyRenderer(renderer_);
}

void RendererPresenter::OnDeviceReset() {
  DestroyTextures();
}

void RendererPresenter::DestroyTextures() {
  for (Pane& pane : panes_) {
    if (pane.pageTexture != nullptr) SDL_DestroyTexture(pane.pageTexture);
    if (pane.scaledTexture != nullptr) SDL_DestroyTexture(pane.scaledTexture);
    pane.pageTexture = nullptr;
    pane.scaledTexture = nullptr;
    pane.pageTextureSize = {};
    pane.scaledTextureSize = {};
  }
}

Size RendererPresenter::OutputSize() const {
  Size output;
  if (SDL_GetRendererOutputSize(renderer_, &output.w, &output.h) != 0) return {};
  return output;
}

// Brings a pane's texture up to date, in the rows that changed; `changed`
// says whether any did.
bool RendererPresenter::UploadPage(Pane& pane, const pc::ScreenView& screen, bool& changed) {
  const Size size{screen.width, screen.height};
  changed = false;
  if (size.w <= 0 || size.h <= 0) return false;

  bool fresh = false;
  if (pane.pageTexture == nullptr || !(pane.pageTextureSize == size)) {
    if (pane.pageTexture != nullptr) SDL_DestroyTexture(pane.pageTexture);
    pane.pageTexture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, size.w, size.h);
    pane.pageTextureSize = pane.pageTexture != nullptr ? size : Size{};
    if (pane.pageTexture == nullptr) return false;
    fresh = true;
  }

  frontend::PageConverter& converter = pane.converter;
  const uint32_t* pixels = converter.Convert(screen);
  const int pitch = size.w * static_cast<int>(sizeof *pixels);
  // A fresh texture holds nothing yet, so it takes the whole page even if the converter saw no
  // change, as can happen after OnDeviceReset.
  if (fresh || converter.ConvertedWhole()) {
    changed = SDL_UpdateTexture(pane.pageTexture, nullptr, pixels, pitch) == 0;
    return changed;
  }
  if (!converter.Changed()) return true;
  const Rect bounds = frontend::ChangedBounds(converter.ChangedBlocks(), size.w, size.h);
  const SDL_Rect rows{0, bounds.y, size.w, bounds.h};  // whole rows: one run of memory
  // Rows 48 to 63 of a page 320 pixels wide start 48 * 320 = 15360 pixels in, with a pitch of 320
  // * 4 = 1280 bytes.
  changed = SDL_UpdateTexture(pane.pageTexture, &rows,
                              pixels + static_cast<ptrdiff_t>(bounds.y) * size.w, pitch) == 0;
  return true;
}

bool RendererPresenter::EnsureScaledTexture(Pane& pane, Size size) {
  if (pane.scaledTexture != nullptr && pane.scaledTextureSize == size) return true;
  if (pane.scaledTexture != nullptr) SDL_DestroyTexture(pane.scaledTexture);
  pane.scaledTexture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, size.w, size.h);
  pane.scaledTextureSize = pane.scaledTexture != nullptr ? size : Size{};
  if (pane.scaledTexture == nullptr) return false;
  SDL_SetTextureScaleMode(pane.scaledTexture, SDL_ScaleModeLinear);
  return true;
}

// Crisp scaling: whole-number nearest-neighbour factors first, so every
// pixel becomes the same block, then one smooth pass to the final size.
SDL_Texture* RendererPresenter::Scaled(Pane& pane, Rect to) {
  SDL_Texture* shown = pane.pageTexture;
  const Size page = pane.pageTextureSize;
  const Size factor = frontend::PreScale(page, to, maxTextureSize_);
  bool preScaled = false;
  // If any of these steps fails, the page texture itself is returned instead. With factors of 3 by
  // 4, a page of 320 by 200 gets a target of 960 by 800.
  if (targetsWork_ && (factor.w > 1 || factor.h > 1) &&
      EnsureScaledTexture(pane, {page.w * factor.w, page.h * factor.h}) &&
      SDL_SetRenderTarget(renderer_, pane.scaledTexture) == 0) {
    SDL_SetTextureScaleMode(pane.pageTexture, SDL_ScaleModeNearest);
    // The target is drawn again on each call, so one whose contents were lost is whole again after
    // the next present that draws.
    SDL_RenderCopy(renderer_, pane.pageTexture, nullptr, nullptr);
    // The window must be the target again before Present copies the result to it.
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = pane.scaledTexture;
    preScaled = true;
  }
  // The scale mode stays with the texture, so the nearest mode of an earlier pre-scaled present
  // has to be undone.
  if (!preScaled) SDL_SetTextureScaleMode(pane.pageTexture, SDL_ScaleModeLinear);
  // Square pixels at a whole multiple are the pre-scaled texture as it is.
  if (fit_ == PictureFit::kSquarePixels) SDL_SetTextureScaleMode(shown, SDL_ScaleModeNearest);
  return shown;
}

bool RendererPresenter::Present(const PaneScreens& panes, const WindowChanges& changes) {
  const Size output = OutputSize();
  const Rect picture = Place(output, panes);
  // Returning false makes the caller keep its exposed and resized flags for the next retrace.
  if (picture.w <= 0 || picture.h <= 0) return false;
  bool changed = false;
  for (int i = 0; i < panes.count; ++i) {
    bool paneChanged = false;
    if (!UploadPage(panes_[static_cast<size_t>(i)], *panes.screens[static_cast<size_t>(i)],
                    paneChanged)) {
      return false;
    }
    changed = changed || paneChanged;
  }
  // Comparing with the last present also catches a size that changed without an event, and a new
  // placement after SetFit.
  const bool resized = changes.resized || !(output == lastOutput_) || !(picture == lastPicture_);
  if (frontend::PlanPresent(changed, changes.exposed, resized) ==
      frontend::PresentAction::kNothing) {
    return true;
  }

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // SDL leaves the back buffer undefined after a present, so all panes are drawn even if just one
  // changed.
  SDL_RenderClear(renderer_);
  for (int i = 0; i < panes.count; ++i) {
    const Rect pane = panes.PaneRect(picture, i);
    SDL_Texture* shown = Scaled(panes_[static_cast<size_t>(i)], pane);
    const SDL_Rect to{pane.x, pane.y, pane.w, pane.h};
    SDL_RenderCopy(renderer_, shown, nullptr, &to);
  }
  SDL_RenderPresent(renderer_);
  lastOutput_ = output;
  lastPicture_ = picture;
  ++stats_.presented;
  return true;
}

}  // namespace sdl_front
