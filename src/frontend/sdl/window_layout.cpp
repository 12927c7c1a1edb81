/*
 * Turns desktop, output and page sizes into a first window size and a picture rectangle, in
 * integer arithmetic with no state kept. Where a whole multiple is wanted, FitShape is the
 * fallback once not even 1x fits.
 */
#include "frontend/sdl/window_layout.h"

#include <algorithm>
#include <cstdint>

namespace sdl_front {

Size FitShape(Size shape, Size bounds) {
  if (shape.w <= 0 || shape.h <= 0) return {1, 1};
  if (shape.w <= bounds.w && shape.h <= bounds.h) return shape;
  // Scaled by the smaller of the two ratios, rounded down, so both sides fit.
  Size fitted;
  // Cross-multiplied in 64 bits, so neither ratio is rounded and large sizes do not overflow. For
  // 640x350 in 500x480, 175000 <= 307200: the width binds and the height is 500 * 350 / 640 = 273.
  if (int64_t{bounds.w} * shape.h <= int64_t{bounds.h} * shape.w) {
    fitted = {bounds.w, static_cast<int>(int64_t{bounds.w} * shape.h / shape.w)};
  } else {
    fitted = {static_cast<int>(int64_t{bounds.h} * shape.w / shape.h), bounds.h};
  }
  // A very flat shape can round down to 0, as 1000x1 does in 100x100.
  return {std::max(1, fitted.w), std::max(1, fitted.h)};
}

Size FirstWindowSize(std::optional<Size> requested, bool squarePixels, Size usable) {
  if (usable.w <= 0 || usable.h <= 0) usable = frontend::kBaseWindow;
  if (requested) return FitShape(*requested, usable);
  const Size base = squarePixels ? kSquarePage : frontend::kBaseWindow;
  const int factor = std::min(usable.w / base.w, usable.h / base.h);
  if (factor < 1) return FitShape(base, usable);
  return {base.w * factor, base.h * factor};
}

Rect SquarePixelRect(Size output, Size page) {
  if (output.w <= 0 || output.h <= 0 || page.w <= 0 || page.h <= 0) return {};
  // A 640x350 page in 1920x1080 gets factor 3: 1920x1050 at (0, 15).
  const int factor = std::min(output.w / page.w, output.h / page.h);
  const Size size = factor >= 1 ? Size{page.w * factor, page.h * factor} : FitShape(page, output);
  return {(output.w - size.w) / 2, (output.h - size.h) / 2, size.w, size.h};
}

Rect PlacePicture(PictureFit fit, Size output, Size page) {
  return fit == PictureFit::kSquarePixels ? SquarePixelRect(output, page)
                                          : frontend::PictureRect(output);
}

}  // namespace sdl_front
