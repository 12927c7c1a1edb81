// The ways a host shows the stereo pair: as the page holds it (the anaglyph,
// red for the left eye, green for the right) or each eye's image on its own,
// alone, side by side, crossed, or in turn.
//
// The program draws the left eye's segments and points in red (4; the red
// family 4 and 12) and the right eye's in green (2 for segments, 10 for
// points; the green family), each call on its own. An eye's image is drawn
// again from the page's draw record: the calls in that eye's colours, in
// white (15) so that it reads well on its own, and every other call in its
// own colour, in the order the program made them. So where one eye's line
// crosses the other's, each image keeps its own pixel, which the mixed page
// cannot tell. The page number (the program's text) is drawn once, in the
// pane at the picture's left (both eyes' when they take turns in one place).
// A record too long to be complete leaves only the page's pixels: an eye's
// image is then the pixels in its colours.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/picture/layout.h"
#include "hosts/shared/picture/page_converter.h"
#include "hosts/shared/picture/picture.h"
#include "pc/screen.h"

namespace frontend {

enum class StereoView : uint8_t {
  kAnaglyph,        // the page as it is
  kLeft,            // the left eye's image
  kRight,           // the right eye's image
  kSideBySide,      // left | right, each whole: twice as wide
  kSideBySideHalf,  // left | right, each squeezed to half the width (3D televisions)
  kCrossEye,        // right | left, for cross-eyed viewing
  kWiggle,          // the left eye's image and the right eye's in turn
};

// The names the options and the page take.
std::optional<StereoView> ParseStereoView(std::string_view name);
std::string_view StereoViewName(StereoView view);
// All the names, in the order above, joined by `separator`.
std::string StereoViewNames(std::string_view separator);

// The view after `view` in the order the page lists them (anaglyph, wiggle,
// side-by-side, cross-eye, side-by-side-half, left, right, then anaglyph
// again): the windows' Ctrl tap.
StereoView NextStereoView(StereoView view);

// How long wiggle shows each eye: 10 retraces of 70 a second, 1/7 s, so
// seven changes a second, the pair three and a half times.
constexpr uint64_t kWiggleRetraces = 10;

// The colour an eye's own calls are drawn in.
constexpr uint8_t kEyeColour = 15;

enum class Eye : uint8_t { kLeft, kRight };

// What a pane of the picture shows: the page, or one eye's image.
enum class PaneShows : uint8_t { kPage, kLeftEye, kRightEye };

// The panes of a view, left to right, at retrace `retrace` (counted from
// any fixed start; only wiggle looks at it), and whether each is squeezed to
// half its width.
struct ViewPanes {
  int count = 1;
  std::array<PaneShows, 2> shows{PaneShows::kPage, PaneShows::kPage};
  bool half = false;
};
ViewPanes PanesOf(StereoView view, uint64_t retrace);

// Each eye's image kept as a page of its own, drawn again from the page on
// display only when that page's record changed, and only for the eyes asked
// for. An eye's screen view is a pc::ScreenView like the PC's: its image as
// the page on display and the image before as the other page, each with the
// record of the calls drawn on it, so that a front end finds what changed in
// it as it does on the PC's pages.
class EyePages {
 public:
  EyePages();
  // Which eyes carry the page number: the one in the picture's left pane.
  void SetTextEyes(bool left, bool right);
  void SetTextEyesFor(StereoView view);

  // The eye's image for the page on display in `screen`.
  const pc::ScreenView& View(Eye eye, const pc::ScreenView& screen);

 private:
  struct Plane {
    std::vector<uint8_t> pixels;
    std::vector<uint64_t> marks;
    pc::DrawRecord record;
  };
  struct EyeState {
    std::array<Plane, 2> planes;
    pc::DrawRecord scratch;  // the eye's calls on the page now, before they are drawn
    int shown = 0;
    bool text = true;
    bool valid = false;
    pc::ScreenView view;
  };
  void Redraw(Eye eye, EyeState& state, const pc::ScreenView& screen);

  std::array<EyeState, 2> eyes_;
};

// The picture a view shows of `screen` at retrace `retrace`: the page, one
// eye's image, or two side by side (twice as wide, or each half as wide),
// the page number where the view has it (EyePages::SetTextEyesFor).
Picture ViewPicture(StereoView view, const pc::ScreenView& screen, EyePages& eyes,
                    uint64_t retrace);

// What a window or the page shows at a retrace: one screen, or two side by
// side, each a pc::ScreenView to find the changes in and convert as the page
// on display is (the page itself in the anaglyph view).
struct PaneScreens {
  int count = 1;
  std::array<const pc::ScreenView*, 2> screens{};
  bool half = false;  // each pane half as wide as its screen

  // The picture's size in the screens' pixels: two panes twice as wide as
  // one, unless each is squeezed to half.
  Size PictureSize() const;
  // Where pane `pane` lies in the picture placed at `picture`.
  Rect PaneRect(Rect picture, int pane) const;
  // The picture's place in an output: each pane as one screen would be
  // placed (4:3, or square pixels), side by side in the middle; the
  // squeezed pair in one screen's place.
  Rect Place(PictureFit fit, Size output) const;
};

// Each shown pane's changes found in its screen (PageChanges::Update):
// whether any pane changed, and whether any changed whole.
struct PanesChanged {
  bool changed = false;
  bool whole = false;
};
PanesChanged UpdatePaneChanges(const PaneScreens& panes, std::array<PageChanges, 2>& changes);

// A window's first size for the view (FirstWindowSize): where two whole
// panes stand side by side and no size was asked for, each pane the size one
// picture would take in half the desktop's width.
Size FirstViewWindowSize(StereoView view, std::optional<Size> requested, bool squarePixels,
                         Size usable);

// Where the pointer lands in the driver's coordinates (PointerToDriver) over
// a picture of panes placed at `picture`: in the pane under it, or the
// nearer one outside them, each pane mapping onto the whole screen.
std::optional<DriverPoint> PointerToPanes(int x, int y, Size window, Size output, Rect picture,
                                          const PaneScreens& panes, Size screen);

// The picture of the panes as they show now: one screen's, or two side by
// side (each squeezed to half its width where they are).
Picture PanesPicture(const PaneScreens& panes);

// A front end's view of the screen: the panes for each retrace, with each
// eye's image kept (EyePages) once the view shows one.
class ViewScreens {
 public:
  explicit ViewScreens(StereoView view = StereoView::kAnaglyph);
  StereoView View() const { return view_; }
  void SetView(StereoView view);

  // The panes that show `screen` at retrace `retrace`; they hold until the
  // next call.
  PaneScreens Screens(const pc::ScreenView& screen, uint64_t retrace);

 private:
  StereoView view_;
  std::unique_ptr<EyePages> eyes_;
  pc::ScreenView page_;
};

}  // namespace frontend
