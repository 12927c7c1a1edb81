// The picture through the window's own surface, as the platform's window
// system gives it (on X11 shared memory put into the window), not one SDL
// keeps as a texture: scaled on the CPU where the page changed, sent on in
// those rectangles only.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/common/crisp_scaler.h"
#include "frontend/sdl/presenter.h"
#include "pc/page_converter.h"

namespace sdl_front {

class SurfacePresenter final : public Presenter {
 public:
  // Null when the window's surface is not one this way can draw into.
  static std::unique_ptr<SurfacePresenter> Create(SDL_Window* window);

  Size OutputSize() const override;
  bool Present(int page, const WindowChanges& changes) override;

 private:
  SurfacePresenter(SDL_Window* window, const std::array<uint32_t, 16>& colours);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // as last drawn into; SDL owns it
  void* surfacePixels_ = nullptr;
  Size surfaceSize_;
  Rect picture_;                        // where the picture lies on the surface
  std::array<uint32_t, 16> colours_{};  // the palette in the surface's format
  pc::PageChanges changes_;
  frontend::CrispScaler scaler_;
  std::vector<Rect> rewritten_;
  std::vector<SDL_Rect> updateRects_;
};

}  // namespace sdl_front
