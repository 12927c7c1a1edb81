// The picture through the window's own surface, as the platform's window
// system gives it (on X11 shared memory put into the window), not one SDL
// keeps as a texture: scaled on the CPU where the page changed, sent on in
// those rectangles only. A surface of four 8-bit channels takes the scaled
// picture directly, in its own format; any other (a 16-bit visual) gets it
// through a 32-bit picture converted where it changed. A 30-bit screen gives
// the window a visual of 8-bit channels (ByteChannelVisual).
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <vector>

#include "hosts/frontends/sdl/cpu_picture.h"
#include "hosts/frontends/sdl/presenter.h"
#include "hosts/shared/picture/page_converter.h"

namespace sdl_front {

class SurfacePresenter final : public Presenter {
 public:
  // Null when the window has no surface this way can draw into.
  static std::unique_ptr<SurfacePresenter> Create(SDL_Window* window);

  Size OutputSize() const override;
  bool Present(const PaneScreens& panes, const WindowChanges& changes) override;

 private:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  void Configure(SDL_Surface& surface, const PaneScreens& panes);
  void Send(SDL_Surface& surface, const CpuPicture& picture);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // as last drawn into; SDL owns it
  void* surfacePixels_ = nullptr;
  Size surfaceSize_;
  Rect place_;  // the picture's place at the last Configure
  // Each pane's scaled picture and what changed in its screen.
  std::array<CpuPicture, 2> pictures_;
  std::array<frontend::PageChanges, 2> changes_{frontend::PageChanges(true),
                                                frontend::PageChanges(true)};
  std::vector<SDL_Rect> updateRects_;
};

}  // namespace sdl_front
