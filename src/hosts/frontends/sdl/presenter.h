// How the picture reaches the window. The window front end owns the window,
// its events and the retrace pacing; a presenter only shows the page on
// display in it, one of two ways:
//
// - Through a renderer (a GPU as a rule): the page is a streaming texture,
//   updated where it changed, and a present draws it pre-scaled into a target
//   texture and then smoothly to the window.
// - Through the window's own surface, where the renderer would draw in
//   software and a present would cost a whole window of pixel work: the
//   picture is scaled on the CPU where it changed and sent on in those
//   rectangles only.
//
// Either way a retrace whose picture did not change sends nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/shared/picture/layout.h"
#include "hosts/shared/picture/stereo_view.h"
#include "pc/screen.h"

struct SDL_Window;

namespace sdl_front {

using frontend::PaneScreens;
using frontend::PictureFit;
using frontend::Rect;
using frontend::Size;

// What the window went through since the last present.
struct WindowChanges {
  bool exposed = false;  // it lost what it showed
  bool resized = false;  // its size changed
};

struct PresentStats {
  uint64_t presented = 0;   // presents that sent something
  uint64_t sentRects = 0;   // rectangles sent (the window-surface way)
  uint64_t sentPixels = 0;  // and their pixels
};

class Presenter {
 public:
  virtual ~Presenter() = default;

  // The window's drawable size in pixels (the pointer maps onto it).
  virtual Size OutputSize() const = 0;
  // Shows the page on display as the window needs it, in the view's panes
  // (the page itself, or each eye's image: frontend::PaneScreens). Returns
  // whether the window now shows what `changes` asked for; if not, the same
  // changes come again next time.
  virtual bool Present(const PaneScreens& panes, const WindowChanges& changes) = 0;
  // The render device lost its textures; they are made again at the next
  // present.
  virtual void OnDeviceReset() {}

  const PresentStats& Stats() const { return stats_; }

  // How the picture fills the window, from the next present on.
  void SetFit(PictureFit fit) { fit_ = fit; }
  // Where the picture of the panes lies in an output of that size; before
  // any panes, the picture of one page.
  Rect Place(Size output, const PaneScreens& panes) const { return panes.Place(fit_, output); }
  Rect Place(Size output, Size page) const { return PlacePicture(fit_, output, page); }

 protected:
  PresentStats stats_;
  PictureFit fit_ = PictureFit::kFourToThree;
};

// Before SDL's video starts: tells on stderr, in one line, of an
// SDL_RENDER_DRIVER that SDL does not know, and then takes no notice of it.
void CheckNamedRenderer();

// The presenter for a new window, and in `way` how it presents (for the
// statistics): a renderer named in SDL_RENDER_DRIVER whatever it is; the
// window surface where the display tells that no GPU can draw
// (WhyWithoutGl); else the window's renderer, unless it draws in software,
// when the window surface takes its place. Null, with SDL's error pending,
// when neither way works.
std::unique_ptr<Presenter> ChoosePresenter(SDL_Window* window, std::string& way);

}  // namespace sdl_front
