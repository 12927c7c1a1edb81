/*
 * Works out, from sizes alone and with no state between calls, where a page's picture goes and
 * which screen point the pointer is over. PlacePicture chooses between the 4:3 rectangle and a
 * whole multiple of the page; PreScale and PointerToDriver then take such a rectangle as their
 * input. FitShape does the shrinking both for a window's first size and for a page larger than its
 * output. Shapes are compared by cross-multiplying in 64 bits, so no ratio is rounded before the
 * choice is made.
 */
#include "hosts/shared/picture/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace frontend {

Rect PictureRect(Size output) {
  if (output.w <= 0 || output.h <= 0) return {};
  Rect r;
  if (int64_t{output.w} * kAspectH > int64_t{output.h} * kAspectW) {
    // Wider than 4:3: full height, bars left and right.
    r.h = output.h;
    // Adding half the divisor rounds to the nearest pixel: a height of 1000 gives 8003 / 6 = 1333.
    // The branch condition ensures that the rounded width still fits the output.
    r.w = static_cast<int>((int64_t{2} * kAspectW * output.h + kAspectH) / (2 * kAspectH));
  } else {
    r.w = output.w;
    r.h = static_cast<int>((int64_t{2} * kAspectH * output.w + kAspectW) / (2 * kAspectW));
  }
  r.x = (output.w - r.w) / 2;
  r.y = (output.h - r.h) / 2;
  return r;
}

namespace {

int Factor(int page, int picture, int maxTextureSize) {
  // For a 350-line page, a picture 525 high gives 1400 / 700 = 2, and one 524 high gives 1.
  int k = std::max(1, (2 * picture + page) / (2 * page));  // picture / page, rounded
  // The inner max keeps the factor at 1 even when the page alone is larger than the limit, where
  // the division gives 0.
  if (maxTextureSize > 0) k = std::min(k, std::max(1, maxTextureSize / page));
  return k;
}

}  // namespace

Size PreScale(Size page, Rect picture, int maxTextureSize) {
  if (page.w <= 0 || page.h <= 0) return {1, 1};
  return {Factor(page.w, picture.w, maxTextureSize), Factor(page.h, picture.h, maxTextureSize)};
}

namespace {

// One axis: the pointer's centre, in output pixels, to a driver coordinate.
int MapAxis(int pointer, int windowSize, int outputSize, int pictureStart, int pictureSize,
            int screenSize) {
  const double pixel = (pointer + 0.5) * outputSize / windowSize;
  const double at = std::floor((pixel - pictureStart) * screenSize / pictureSize);
  // Clamped while still a double, so a pointer dragged far outside cannot overflow the conversion
  // to int.
  return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(screenSize - 1)));
}

}  // namespace

std::optional<DriverPoint> PointerToDriver(int x, int y, Size window, Size output, Rect picture,
                                           Size screen) {
  if (window.w <= 0 || window.h <= 0 || output.w <= 0 || output.h <= 0 || picture.w <= 0 ||
      picture.h <= 0 || screen.w <= 0 || screen.h <= 0) {
    return std::nullopt;
  }
  return DriverPoint{MapAxis(x, window.w, output.w, picture.x, picture.w, screen.w),
                     MapAxis(y, window.h, output.h, picture.y, picture.h, screen.h)};
}

Size FitShape(Size shape, Size bounds) {
  if (shape.w <= 0 || shape.h <= 0) return {1, 1};
  if (shape.w <= bounds.w && shape.h <= bounds.h) return shape;
  // Scaled by the smaller of the two ratios, rounded down, so both sides fit.
  Size fitted;
  if (int64_t{bounds.w} * shape.h <= int64_t{bounds.h} * shape.w) {
    fitted = {bounds.w, static_cast<int>(int64_t{bounds.w} * shape.h / shape.w)};
  } else {
    fitted = {static_cast<int>(int64_t{bounds.h} * shape.w / shape.h), bounds.h};
  }
  // A very thin shape can round down to 0 on its short side, as 16384x1 does when fitted to a
  // width of 1920.
  return {std::max(1, fitted.w), std::max(1, fitted.h)};
}

Size FirstWindowSize(std::optional<Size> requested, bool squarePixels, Size usable) {
  if (usable.w <= 0 || usable.h <= 0) usable = kBaseWindow;
  if (requested) {
    // Scaled down, a very long --size keeps its shape only as far as the
    // shortest side allowed (where the desktop has room for it).
    const Size fitted = FitShape(*requested, usable);
    // The inner min lets a desktop narrower than kMinWindowSide win, so the raised side never
    // exceeds the usable width.
    return {std::max(fitted.w, std::min(kMinWindowSide, usable.w)),
            std::max(fitted.h, std::min(kMinWindowSide, usable.h))};
  }
  const Size base = squarePixels ? kSquarePage : kBaseWindow;
  // The tighter axis decides: 1920x1040 holds 640x480 three times across but twice down, so the
  // window is 1280x960.
  const int factor = std::min(usable.w / base.w, usable.h / base.h);
  if (factor < 1) return FitShape(base, usable);
  return {base.w * factor, base.h * factor};
}

Rect SquarePixelRect(Size output, Size page) {
  if (output.w <= 0 || output.h <= 0 || page.w <= 0 || page.h <= 0) return {};
  const int factor = std::min(output.w / page.w, output.h / page.h);
  // A 640x350 page in 1920x1080 gets factor 3 and is 1920x1050, with 15 rows of bar above; in
  // 600x400 the factor is 0 and FitShape gives 600x328.
  const Size size = factor >= 1 ? Size{page.w * factor, page.h * factor} : FitShape(page, output);
  return {(output.w - size.w) / 2, (output.h - size.h) / 2, size.w, size.h};
}

Rect PlacePicture(PictureFit fit, Size output, Size page) {
  return fit == PictureFit::kSquarePixels ? SquarePixelRect(output, page) : PictureRect(output);
}

}  // namespace frontend
