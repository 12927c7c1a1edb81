/*
 * Turns a page into the panes of a stereo view, and places those panes in pictures and windows.
 * PanesOf says what each pane shows, ScreensOfPanes takes the page itself or asks EyePages for an
 * eye's image, and the resulting PaneScreens serves capture, placement, change finding and pointer
 * mapping. EyePages keeps two planes for each eye and flips between them, so its state carries
 * over from one retrace to the next. The text eyes have to be set for the view before its images
 * are drawn.
 */
#include "hosts/shared/picture/stereo_view.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace frontend {
namespace {

// Bit n stands for palette index n, so one AND tests a colour against a family: index 12 gives
// 0x1000, which is in 0x1010.
constexpr uint16_t kLeftColours = (1U << 4) | (1U << 12);   // red, light red
constexpr uint16_t kRightColours = (1U << 2) | (1U << 10);  // green, light green

constexpr size_t kPlanePixels = static_cast<size_t>(pc::kMaxWidth) * pc::kMaxHeight;
constexpr size_t kPlaneMarks = static_cast<size_t>(pc::kMaxHeight) * pc::kBlockWordsPerRow;

// The calls of `page` that draw the eye's image: its own in kEyeColour, the
// ones of neither eye in their own colour, the text where it carries it.
void EyeRecord(const pc::DrawRecord& page, uint16_t own, uint16_t other, bool text,
               pc::DrawRecord& eye) {
  eye.calls.clear();
  eye.text.clear();
  eye.background = page.background;
  eye.complete = page.complete;
  for (const pc::DrawCall& call : page.calls) {
    pc::DrawCall kept = call;
    // Offsets are rebased onto the eye's own text, since skipped text calls leave it shorter than
    // the page's: the first text kept starts at 0.
    kept.textAt = static_cast<uint32_t>(eye.text.size());  // as the graphics library records
    if (call.kind == pc::DrawCall::kText) {
      if (!text) continue;
      eye.text.append(page.text, call.textAt, call.textLength);
    } else {
      const uint16_t bit = 1U << (call.color & 15U);
      if ((other & bit) != 0) continue;
      if ((own & bit) != 0) kept.color = kEyeColour;
    }
    eye.calls.push_back(kept);
  }
}

// Without a complete record: the page's pixels in the eye's colours (and in
// neither eye's), as far as the mixed page still shows them.
void CopyEyePixels(const pc::ScreenView& screen, uint16_t own, uint16_t other, uint8_t* pixels,
                   uint64_t* marks) {
  const uint8_t* page = screen.shown.pixels;
  for (int y = 0; y < screen.height; ++y) {
    const size_t row = static_cast<size_t>(y) * pc::kMaxWidth;
    for (int x = 0; x < screen.width; ++x) {
      const uint8_t index = page[row + static_cast<size_t>(x)];
      const uint16_t bit = 1U << (index & 15U);
      // Index 0 is skipped along with the other eye's colours, so those pixels stay as ClearPlane
      // left them and mark no block.
      if (index == 0 || (other & bit) != 0) continue;
      pixels[row + static_cast<size_t>(x)] = (own & bit) != 0 ? kEyeColour : index;
      const int block = x / pc::kBlockPixels;
      // One bit for each block, 64 blocks to a word: block 70 is bit 6 of the row's second word.
      marks[static_cast<size_t>(y) * pc::kBlockWordsPerRow + static_cast<size_t>(block / 64)] |=
          uint64_t{1} << (block % 64);
    }
  }
}

}  // namespace

ViewPanes PanesOf(StereoView view, uint64_t retrace) {
  switch (view) {
    case StereoView::kAnaglyph: return {};
    case StereoView::kLeft: return {1, {PaneShows::kLeftEye, PaneShows::kLeftEye}, false};
    case StereoView::kRight: return {1, {PaneShows::kRightEye, PaneShows::kRightEye}, false};
    case StereoView::kSideBySide: return {2, {PaneShows::kLeftEye, PaneShows::kRightEye}, false};
    case StereoView::kSideBySideHalf: return {2, {PaneShows::kLeftEye, PaneShows::kRightEye}, true};
    case StereoView::kCrossEye: return {2, {PaneShows::kRightEye, PaneShows::kLeftEye}, false};
    case StereoView::kWiggle: {
      // Retraces 0 to 9 show the left eye, 10 to 19 the right, and 20 starts over with the left.
      const PaneShows eye =
          retrace / kWiggleRetraces % 2 == 0 ? PaneShows::kLeftEye : PaneShows::kRightEye;
      return {1, {eye, eye}, false};
    }
  }
  // A value outside the enumerators falls back to the single page pane.
  return {};
}

// The planes are sized for the largest screen, so Redraw never resizes them and the pointers in an
// eye's view stay good when the screen size changes.
EyePages::EyePages() {
  for (EyeState& eye : eyes_) {
    for (Plane& plane : eye.planes) {
      plane.pixels.assign(kPlanePixels, 0);
      plane.marks.assign(kPlaneMarks, 0);
    }
  }
}

void EyePages::SetTextEyes(bool left, bool right) {
  const auto carry = [](EyeState& eye, bool text) {
    // Only a real change forces a redraw, so the same setting can be repeated at each retrace at
    // no cost.
    if (eye.text != text) eye.valid = false;
    eye.text = text;
  };
  carry(eyes_[0], left);
  carry(eyes_[1], right);
}

void EyePages::SetTextEyesFor(StereoView view) {
  const ViewPanes panes = PanesOf(view, 0);
  // Retrace 0 will do here: wiggle alone depends on the retrace, and it has one pane, where both
  // eyes carry the text. Of two panes only the left one does, which in the cross-eye view is the
  // right eye's.
  if (panes.count == 1) {
    SetTextEyes(true, true);
  } else {
    SetTextEyes(panes.shows[0] == PaneShows::kLeftEye, panes.shows[0] == PaneShows::kRightEye);
  }
}

const pc::ScreenView& EyePages::View(Eye eye, const pc::ScreenView& screen) {
  EyeState& state = eyes_[static_cast<size_t>(eye)];
  Redraw(eye, state, screen);
  return state.view;
}

// Filters the page's calls into scratch and compares them with the record of the plane shown. Only
// on a difference does it draw into the hidden plane and flip. An incomplete record never counts
// as unchanged, because its calls do not account for the whole image, so it is redrawn at each
// call.
void EyePages::Redraw(Eye eye, EyeState& state, const pc::ScreenView& screen) {
  const bool left = eye == Eye::kLeft;
  const uint16_t own = left ? kLeftColours : kRightColours;
  const uint16_t other = left ? kRightColours : kLeftColours;
  Plane& shown = state.planes[static_cast<size_t>(state.shown)];
  Plane& next = state.planes[static_cast<size_t>(1 - state.shown)];
  EyeRecord(*screen.shown.drawRecord, own, other, state.text, state.scratch);
  const bool sameSize = state.view.width == screen.width && state.view.height == screen.height;
  if (state.valid && sameSize && state.scratch.complete &&
      state.scratch.CallsUnlike(shown.record) == size_t{0}) {
    return;  // the eye's image is the one shown already
  }
  // Swapping hands the new calls to the hidden plane without a copy, and scratch gets the old
  // buffers, which EyeRecord clears next time. This comes before the clearing, which reads the new
  // background.
  std::swap(next.record, state.scratch);
  pc::ClearPlane(next.record.background, screen.width, screen.height, next.pixels.data(),
                 next.marks.data());
  if (next.record.complete) {
    pc::DrawRecordedCalls(next.record, screen.width, screen.height, next.pixels.data(),
                          next.marks.data());
  } else {
    CopyEyePixels(screen, own, other, next.pixels.data(), next.marks.data());
  }
  state.shown = 1 - state.shown;
  state.valid = true;
  const auto page = [](const Plane& plane) {
    return pc::PageView{plane.pixels.data(), plane.marks.data(), &plane.record};
  };
  // Built after the flip, so that the plane just drawn is the page on display and the former one
  // the other page.
  state.view = pc::ScreenView{screen.width, screen.height, state.shown,
                              page(state.planes[static_cast<size_t>(state.shown)]),
                              page(state.planes[static_cast<size_t>(1 - state.shown)])};
}

namespace {

// Pane `pane` of `panes` at its place in `picture`: whole, or every two
// columns as one, a drawn pixel of the two kept over the background.
void PutPane(const Picture& image, int pane, bool half, Picture& picture) {
  // An odd width loses its last column when squeezed: 641 gives 320, read from columns 0 to 639.
  const int width = half ? image.width / 2 : image.width;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* from = image.indices.data() + static_cast<size_t>(y) * image.width;
    uint8_t* to = picture.indices.data() + static_cast<size_t>(y) * picture.width +
                  static_cast<size_t>(pane) * width;
    if (!half) {
      std::memcpy(to, from, static_cast<size_t>(width));
      continue;
    }
    for (int x = 0; x < width; ++x) {
      // The pair 0, 15 gives 15; where both are drawn the left one wins, so 4, 15 gives 4.
      const uint8_t a = from[2 * x];
      to[x] = a != 0 ? a : from[2 * x + 1];
    }
  }
}

}  // namespace

Picture PanesPicture(const PaneScreens& panes) {
  // The empty picture returned here is one that WritePng refuses.
  if (panes.screens[0] == nullptr) return {};
  if (panes.count == 1) return CapturePage(*panes.screens[0]);
  Picture picture;
  picture.width = panes.PictureSize().w;
  picture.height = panes.screens[0]->height;
  picture.indices.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  for (int pane = 0; pane < panes.count; ++pane) {
    PutPane(CapturePage(*panes.screens[static_cast<size_t>(pane)]), pane, panes.half, picture);
  }
  return picture;
}

namespace {

// The screens the panes show: `page` itself, or an eye's image drawn from
// it (`eyes`, asked only where a pane shows an eye).
PaneScreens ScreensOfPanes(const ViewPanes& panes, const pc::ScreenView& page, EyePages* eyes) {
  // The result points at `page` and at views inside `eyes`, so both must outlive it. `eyes` may be
  // null only if no pane shows an eye.
  PaneScreens screens;
  screens.count = panes.count;
  screens.half = panes.half;
  for (int i = 0; i < panes.count; ++i) {
    const PaneShows shows = panes.shows[static_cast<size_t>(i)];
    screens.screens[static_cast<size_t>(i)] =
        shows == PaneShows::kPage
            ? &page
            : &eyes->View(shows == PaneShows::kLeftEye ? Eye::kLeft : Eye::kRight, page);
  }
  return screens;
}

}  // namespace

Picture ViewPicture(StereoView view, const pc::ScreenView& screen, EyePages& eyes,
                    uint64_t retrace) {
  // Has to come before the panes are drawn, as it decides which text calls EyeRecord keeps.
  eyes.SetTextEyesFor(view);
  return PanesPicture(ScreensOfPanes(PanesOf(view, retrace), screen, &eyes));
}

Size PaneScreens::PictureSize() const {
  const pc::ScreenView* first = screens[0];
  if (first == nullptr) return {};
  // Two panes of 640 columns make 1280 whole, or 640 squeezed.
  return {count == 2 && !half ? 2 * first->width : first->width, first->height};
}

Rect PaneScreens::PaneRect(Rect picture, int pane) const {
  if (count < 2) return picture;
  // The right pane takes the spare column of an odd width: 641 splits into 320 and 321.
  const int left = picture.w / 2;
  return pane == 0 ? Rect{picture.x, picture.y, left, picture.h}
                   : Rect{picture.x + left, picture.y, picture.w - left, picture.h};
}

Rect PaneScreens::Place(PictureFit fit, Size output) const {
  const pc::ScreenView* first = screens[0];
  if (first == nullptr) return {};
  const Size screen{first->width, first->height};
  if (count < 2 || half) return PlacePicture(fit, output, screen);
  // A pane is fitted into half the output, then the pair is centred as one: panes 600 wide in an
  // output of 1280 start at 40 and span 1200.
  const Rect pane = PlacePicture(fit, {output.w / 2, output.h}, screen);
  return {(output.w - 2 * pane.w) / 2, pane.y, 2 * pane.w, pane.h};
}

PanesChanged UpdatePaneChanges(const PaneScreens& panes, std::array<PageChanges, 2>& changes) {
  PanesChanged seen;
  for (int i = 0; i < panes.count; ++i) {
    PageChanges& pane = changes[static_cast<size_t>(i)];
    // Runs for each shown pane even after a change is found, so that no pane's entry is left out
    // of date.
    pane.Update(*panes.screens[static_cast<size_t>(i)]);
    seen.changed = seen.changed || pane.Changed();
    seen.whole = seen.whole || pane.Whole();
  }
  return seen;
}

Size FirstViewWindowSize(StereoView view, std::optional<Size> requested, bool squarePixels,
                         Size usable) {
  const ViewPanes panes = PanesOf(view, 0);
  // A requested size is passed on as it is, for the whole window, and not doubled for two panes.
  if (requested || panes.count < 2 || panes.half) {
    return FirstWindowSize(requested, squarePixels, usable);
  }
  const Size pane = FirstWindowSize(std::nullopt, squarePixels, {usable.w / 2, usable.h});
  return {2 * pane.w, pane.h};
}

std::optional<DriverPoint> PointerToPanes(int x, int y, Size window, Size output, Rect picture,
                                          const PaneScreens& panes, Size screen) {
  if (panes.count < 2 || window.w <= 0) {
    return PointerToDriver(x, y, window, output, picture, screen);
  }
  // The pointer is in window units and the picture in output pixels: x 300 in a window 800 wide is
  // 600 in an output of 1600. The 64-bit product cannot overflow, and a zero window width has
  // already returned above.
  const int64_t atOutput = int64_t{x} * output.w / window.w;
  const int pane = atOutput < picture.x + picture.w / 2 ? 0 : 1;
  return PointerToDriver(x, y, window, output, panes.PaneRect(picture, pane), screen);
}

ViewScreens::ViewScreens(StereoView view) : view_(StereoView::kAnaglyph) {
  SetView(view);
}

void ViewScreens::SetView(StereoView view) {
  view_ = view;
  // The eye pages are made when a view first needs them, and are kept when the anaglyph comes
  // back.
  if (view == StereoView::kAnaglyph) return;
  if (eyes_ == nullptr) eyes_ = std::make_unique<EyePages>();
  eyes_->SetTextEyesFor(view);
}

PaneScreens ViewScreens::Screens(const pc::ScreenView& screen, uint64_t retrace) {
  // The view is copied so that a pane showing the page does not point at the caller's object; the
  // pixels behind it are not copied.
  page_ = screen;
  return ScreensOfPanes(PanesOf(view_, retrace), page_, eyes_.get());
}

}  // namespace frontend
