/*
 * Draws the panes on the CPU into the surface SDL keeps for the window, then has SDL show the
 * touched parts. Present first settles whether nothing, the changed blocks or the whole window
 * needs drawing. A full redraw passes through Configure, which records the surface and sets up
 * each pane's picture; partial updates rely on that record, so any mismatch with it forces a
 * redraw. Pictures that cannot be scaled straight into the surface are converted by Send.
 */
#include "hosts/frontends/sdl/surface_presenter.h"

#include <cstddef>
#include <optional>

#include "hosts/shared/picture/palette.h"
#include "hosts/shared/picture/present_plan.h"

namespace sdl_front {

std::unique_ptr<SurfacePresenter> SurfacePresenter::Create(SDL_Window* window) {
  // SDL reads this hint when it makes the window's surface, so it has to be set before the
  // SDL_GetWindowSurface call below.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || SDL_ISPIXELFORMAT_INDEXED(surface->format->format)) return nullptr;
  return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(window));
}

// The picture for the surface as it is now: its size, and whether it takes
// the picture directly (four 8-bit channels).
void SurfacePresenter::Configure(SDL_Surface& surface, const PaneScreens& panes) {
  surface_ = &surface;
  surfacePixels_ = surface.pixels;
  surfaceSize_ = {surface.w, surface.h};
  const SDL_PixelFormat* format = surface.format;
  std::optional<CpuPicture::Colours> surfaceColours;
  // Without matching channels surfaceColours stays empty, and the pictures then scale into 32-bit
  // pixels of their own for Send to convert. A surface of 2 bytes a pixel takes that path.
  if (format->BytesPerPixel == 4 && ByteChannels(format->Rmask, format->Gmask, format->Bmask)) {
    surfaceColours = frontend::PaletteInFormat(
        [format](frontend::Rgb c) { return SDL_MapRGB(format, c.r, c.g, c.b); });
  }
  place_ = Place(surfaceSize_, panes);
  for (int i = 0; i < panes.count; ++i) {
    const pc::ScreenView& screen = *panes.screens[static_cast<size_t>(i)];
    pictures_[static_cast<size_t>(i)].Configure({screen.width, screen.height},
                                                panes.PaneRect(place_, i), surfaceColours);
  }
}

Size SurfacePresenter::OutputSize() const {
  if (surface_ != nullptr) return surfaceSize_;
  // Before the first present: the window's size, which is its pixels on a
  // window system that gives windows a surface of their own.
  Size output;
  SDL_GetWindowSize(window_, &output.w, &output.h);
  return output;
}

// The rewritten parts of the 32-bit picture into the surface's own format.
void SurfacePresenter::Send(SDL_Surface& surface, const CpuPicture& picture) {
  const int bytes = surface.format->BytesPerPixel;
  const Rect area = picture.Area();
  for (const Rect& r : picture.Rewritten()) {
    // Rewritten rectangles count from the picture's corner. The source rows are packed, area.w
    // pixels each, while the surface's rows are pitch bytes apart and start at the window's edge.
    // With area.x 10, r.x 5 and 2 bytes a pixel, the target begins 30 bytes into its row.
    const uint32_t* from = picture.Own() + static_cast<ptrdiff_t>(r.y) * area.w + r.x;
    uint8_t* to = static_cast<uint8_t*>(surface.pixels) +
                  static_cast<ptrdiff_t>(area.y + r.y) * surface.pitch +
                  static_cast<ptrdiff_t>(area.x + r.x) * bytes;
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, from, area.w * 4, surface.format->format,
                      to, surface.pitch);
  }
}

bool SurfacePresenter::Present(const PaneScreens& panes, const WindowChanges& changes) {
  const Size pageSize = panes.PictureSize();
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after a resize
  if (surface == nullptr || pageSize.w <= 0 || pageSize.h <= 0) return false;
  const auto [changed, whole] = frontend::UpdatePaneChanges(panes, changes_);
  const Size size{surface->w, surface->h};
  // Partial drawing is right only on top of the last picture. A new surface or moved pixels no
  // longer hold it, and comparing places catches panes rearranged while the window kept its size.
  const bool layout = changes.resized || surface != surface_ || surface->pixels != surfacePixels_ ||
                      !(size == surfaceSize_) || whole || !(Place(size, panes) == place_);
  const frontend::PresentAction action = frontend::PlanPresent(changed, changes.exposed, layout);
  // Counts as success, though no statistics change: the window already shows this picture.
  if (action == frontend::PresentAction::kNothing) return true;

  const bool redraw = action == frontend::PresentAction::kRedraw;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (redraw) {
    Configure(*surface, panes);
    // The pictures need not cover the whole surface, so black goes down first and remains as the
    // border around them.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  updateRects_.clear();
  for (int i = 0; i < panes.count; ++i) {
    const auto at = static_cast<size_t>(i);
    if (!redraw && !changes_[at].Changed()) continue;
    CpuPicture& picture = pictures_[at];
    // A redraw passes no block list, as the fill has just wiped every pane. The surface's pitch is
    // in bytes and is handed over in 32-bit pixels: 2560 bytes become 640.
    picture.Scale(panes.screens[at]->shown, redraw ? nullptr : changes_[at].ChangedBlocks(),
                  static_cast<uint32_t*>(surface->pixels), surface->pitch / 4);
    if (!picture.Direct()) Send(*surface, picture);
    const Rect area = picture.Area();
    for (const Rect& r : picture.Rewritten()) {
      // Moved from picture to window coordinates: with the area at (40, 20), a rectangle at (8, 0)
      // goes out at (48, 20).
      updateRects_.push_back(SDL_Rect{area.x + r.x, area.y + r.y, r.w, r.h});
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (action == frontend::PresentAction::kChanges) {
    if (updateRects_.empty()) return false;
    SDL_UpdateWindowSurfaceRects(window_, updateRects_.data(),
                                 static_cast<int>(updateRects_.size()));
    for (const SDL_Rect& r : updateRects_) {
      stats_.sentPixels += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
    }
    stats_.sentRects += updateRects_.size();
  } else {
    // The whole window counts as one rectangle, black border included: 640 by 480 adds 307200
    // pixels.
    SDL_UpdateWindowSurface(window_);
    stats_.sentPixels += static_cast<uint64_t>(size.w) * static_cast<uint64_t>(size.h);
    ++stats_.sentRects;
  }
  ++stats_.presented;
  return true;
}

}  // namespace sdl_front
