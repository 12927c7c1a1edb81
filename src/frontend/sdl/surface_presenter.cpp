/*
 * Draws a page into the window's own SDL surface on the CPU and sends SDL as little of it as it
 * can. Each present fetches the surface again, asks the change tracker what differs in the page,
 * and lets the plan choose between nothing, the changed rectangles, a repeat or a full redraw. A
 * redraw rebuilds the layout that later presents rely on. Scaled pixels go straight into the
 * surface where its format allows, else through a 32-bit buffer that is converted rectangle by
 * rectangle.
 */
#include "frontend/sdl/surface_presenter.h"

#include <cstddef>

#include "frontend/common/palette.h"
#include "frontend/common/present_plan.h"
#include "pc/graph.h"

namespace sdl_front {
namespace {

// Four 8-bit channels, each a whole byte: what MixPixels blends.
bool FourByteChannels(const SDL_PixelFormat& format) {
  // A 16-bit 565 format fails on its red mask 0xF800; packed 24-bit has whole-byte masks but fails
  // on BytesPerPixel. Alpha is not looked at.
  const auto byteMask = [](Uint32 mask) {
    return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u;
  };
  return format.BytesPerPixel == 4 && byteMask(format.Rmask) && byteMask(format.Gmask) &&
         byteMask(format.Bmask);
}

}  // namespace

std::unique_ptr<SurfacePresenter> SurfacePresenter::Create(SDL_Window* window) {
  // Must come before the surface is first asked for: SDL reads the hint when it sets up the
  // window's framebuffer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // Pixels of an indexed format are palette indices, not colours, so blended values could not be
  // stored in them.
  if (surface == nullptr || SDL_ISPIXELFORMAT_INDEXED(surface->format->format)) return nullptr;
  return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(window));
}

// The scaler for the surface as it is now: its size, and whether it takes the
// picture directly.
void SurfacePresenter::Configure(const SDL_Surface& surface, Size pageSize) {
  surface_ = const_cast<SDL_Surface*>(&surface);
  // Kept with the surface pointer and size so that Present can tell when the surface it laid out
  // for has been replaced.
  surfacePixels_ = surface.pixels;
  surfaceSize_ = {surface.w, surface.h};
  picture_ = Place(surfaceSize_, pageSize);
  direct_ = FourByteChannels(*surface.format);
  const SDL_PixelFormat* format = surface.format;
  const auto colours = direct_
                           ? frontend::PaletteInFormat([format](frontend::Rgb c) {
                               return SDL_MapRGB(format, c.r, c.g, c.b);
                             })
                           : frontend::PaletteInFormat([](frontend::Rgb c) {
                               // Opaque ARGB8888, the format Send converts from: red AA, green 55,
                               // blue 00 gives 0xFFAA5500.
                               return 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
                             });
  converted_.assign(direct_ ? 0 : static_cast<size_t>(picture_.w) * static_cast<size_t>(picture_.h),
                    0);
  scaler_.Configure(pageSize, {picture_.w, picture_.h}, frontend::PreScale(pageSize, picture_, 0),
                    colours);
}

Size SurfacePresenter::OutputSize() const {
  // The size as of the last redraw; after a resize it stays the old one until Present lays out
  // again.
  if (surface_ != nullptr) return surfaceSize_;
  // Before the first present: the window's size, which is its pixels on a
  // window system that gives windows a surface of their own.
  Size output;
  SDL_GetWindowSize(window_, &output.w, &output.h);
  return output;
}

// The rewritten parts of the 32-bit picture into the surface's own format.
void SurfacePresenter::Send(SDL_Surface& surface) {
  const int bytes = surface.format->BytesPerPixel;
  for (const Rect& r : rewritten_) {
    // The buffer holds the picture alone, without borders: with a picture 640 wide, a rectangle at
    // (8, 2) starts at pixel 2 * 640 + 8 = 1288. The surface side adds the picture's offset and
    // counts in bytes.
    const uint32_t* from = converted_.data() + static_cast<ptrdiff_t>(r.y) * picture_.w + r.x;
    uint8_t* to = static_cast<uint8_t*>(surface.pixels) +
                  static_cast<ptrdiff_t>(picture_.y + r.y) * surface.pitch +
                  static_cast<ptrdiff_t>(picture_.x + r.x) * bytes;
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, from, picture_.w * 4,
                      surface.format->format, to, surface.pitch);
  }
}

bool SurfacePresenter::Present(int page, const WindowChanges& changes) {
  const Size pageSize{pc::ScreenWidth(), pc::ScreenHeight()};
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after a resize
  if (surface == nullptr || pageSize.w <= 0 || pageSize.h <= 0) return false;
  // Comes before Whole, Changed and ChangedBlocks are read, which describe this page only after
  // it.
  changes_.Update(page);
  const Size size{surface->w, surface->h};
  // On the first present surface_ is still null and differs from the surface, so layout is true.
  const bool layout = changes.resized || surface != surface_ || surface->pixels != surfacePixels_ ||
                      !(size == surfaceSize_) || changes_.Whole();
  const frontend::PresentAction action =
      frontend::PlanPresent(changes_.Changed(), changes.exposed, layout);
  if (action == frontend::PresentAction::kNothing) return true;

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (action == frontend::PresentAction::kRedraw) {
    Configure(*surface, pageSize);
    // Blackens the borders too, which the scaler does not write.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  rewritten_.clear();
  // A repeat of an unchanged page skips the scaling: the surface still holds the picture and only
  // has to be sent again.
  if (action == frontend::PresentAction::kRedraw || changes_.Changed()) {
    const uint64_t* blocks =
        action == frontend::PresentAction::kRedraw ? nullptr : changes_.ChangedBlocks();
    if (direct_) {
      // SDL's pitch is in bytes, the scaler's in 32-bit pixels: 2560 becomes 640.
      const ptrdiff_t pitch = surface->pitch / 4;
      uint32_t* origin = static_cast<uint32_t*>(surface->pixels) + picture_.y * pitch + picture_.x;
      scaler_.Scale(pc::PageData(page), pc::kMaxWidth, blocks, origin, pitch, rewritten_);
    } else {
      scaler_.Scale(pc::PageData(page), pc::kMaxWidth, blocks, converted_.data(), picture_.w,
                    rewritten_);
      Send(*surface);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (action == frontend::PresentAction::kChanges) {
    updateRects_.clear();
    for (const Rect& r : rewritten_) {
      // From the picture's coordinates to the window's: with the picture at (80, 0), a rectangle
      // at (8, 16) is sent from (88, 16).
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
