#include "frontend/sdl/surface_presenter.h"

#include <cstddef>

#include "frontend/common/palette.h"
#include "frontend/common/present_plan.h"
#include "pc/graph.h"

namespace sdl_front {
namespace {

// Four 8-bit channels, each a whole byte: what MixPixels blends.
bool FourByteChannels(const SDL_PixelFormat& format) {
  const auto byteMask = [](Uint32 mask) {
    return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u;
  };
  return format.BytesPerPixel == 4 && byteMask(format.Rmask) && byteMask(format.Gmask) &&
         byteMask(format.Bmask);
}

}  // namespace

std::unique_ptr<SurfacePresenter> SurfacePresenter::Create(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || !FourByteChannels(*surface->format)) return nullptr;
  const SDL_PixelFormat* format = surface->format;
  const auto colours = frontend::PaletteInFormat(
      [format](frontend::Rgb c) { return SDL_MapRGB(format, c.r, c.g, c.b); });
  return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(window, colours));
}

SurfacePresenter::SurfacePresenter(SDL_Window* window, const std::array<uint32_t, 16>& colours)
    : window_(window), colours_(colours) {}

Size SurfacePresenter::OutputSize() const {
  if (surface_ != nullptr) return surfaceSize_;
  // Before the first present: the window's size, which is its pixels on a
  // window system that gives windows a surface of their own.
  Size output;
  SDL_GetWindowSize(window_, &output.w, &output.h);
  return output;
}

bool SurfacePresenter::Present(int page, const WindowChanges& changes) {
  const Size pageSize{pc::ScreenWidth(), pc::ScreenHeight()};
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after a resize
  if (surface == nullptr || pageSize.w <= 0 || pageSize.h <= 0) return false;
  changes_.Update(page);
  const Size size{surface->w, surface->h};
  const bool layout = changes.resized || surface != surface_ || surface->pixels != surfacePixels_ ||
                      !(size == surfaceSize_) || changes_.Whole();
  const frontend::PresentAction action =
      frontend::PlanPresent(changes_.Changed(), changes.exposed, layout);
  if (action == frontend::PresentAction::kNothing) return true;

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (action == frontend::PresentAction::kRedraw) {
    surface_ = surface;
    surfacePixels_ = surface->pixels;
    surfaceSize_ = size;
    picture_ = Place(size, pageSize);
    scaler_.Configure(pageSize, {picture_.w, picture_.h}, frontend::PreScale(pageSize, picture_, 0),
                      colours_);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  const ptrdiff_t pitch = surface->pitch / 4;
  uint32_t* origin = static_cast<uint32_t*>(surface->pixels) + picture_.y * pitch + picture_.x;
  rewritten_.clear();
  if (action == frontend::PresentAction::kRedraw || changes_.Changed()) {
    scaler_.Scale(pc::PageData(page), pc::kMaxWidth,
                  action == frontend::PresentAction::kRedraw ? nullptr : changes_.ChangedBlocks(),
                  origin, pitch, rewritten_);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (action == frontend::PresentAction::kChanges) {
    updateRects_.clear();
    for (const Rect& r : rewritten_) {
      updateRects_.push_back(SDL_Rect{picture_.x + r.x, picture_.y + r.y, r.w, r.h});
    }
    if (updateRects_.empty()) return false;
    SDL_UpdateWindowSurfaceRects(window_, updateRects_.data(),
                                 static_cast<int>(updateRects_.size()));
    for (const SDL_Rect& r : updateRects_) {
      stats_.sentPixels += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
    }
    stats_.sentRects += updateRects_.size();
  } else {
    SDL_UpdateWindowSurface(window_);
    stats_.sentPixels += static_cast<uint64_t>(size.w) * static_cast<uint64_t>(size.h);
    ++stats_.sentRects;
  }
  ++stats_.presented;
  return true;
}

}  // namespace sdl_front
