// The window's first size and, with square pixels, the picture's place in it:
// what the window options ask for, fitted to the desktop. No SDL in here.
#pragma once

#include <optional>

#include "frontend/common/layout.h"

namespace sdl_front {

using frontend::Rect;
using frontend::Size;

// The page's own pixel grid, shown square by --square-pixels.
constexpr Size kSquarePage{640, 350};

// How the picture fills the window.
enum class PictureFit {
  kFourToThree,   // as a 4:3 monitor showed it, each pixel 480/350 as tall as wide
  kSquarePixels,  // the page's pixels square, at a whole multiple
};

// The window's size before the user resizes it: `requested` (--size) scaled
// down to fit the usable desktop if it does not, keeping its shape; else the
// largest whole multiple of 640x480 (or with square pixels of 640x350) that
// fits; on a desktop too small for even 1x, the largest rectangle of that
// shape that fits. Never larger than `usable`, except that an empty or
// unknown desktop counts as one of 640x480.
Size FirstWindowSize(std::optional<Size> requested, bool squarePixels, Size usable);

// The largest rectangle of `shape`'s proportions that fits in `bounds`, at
// least 1x1; a shape already inside comes back as it is.
Size FitShape(Size shape, Size bounds);

// The page's pixels square in an output of the given size: the largest whole
// multiple that fits, centred, black around it. An output smaller than the
// page gets the page shrunk to fit at its own proportions. Empty for an empty
// output.
Rect SquarePixelRect(Size output, Size page);

// The picture's place in an output of the given size, for a page of `page`.
Rect PlacePicture(PictureFit fit, Size output, Size page);

}  // namespace sdl_front
