// Where the picture goes in a window or on a page, and how the pointer over it
// maps onto the mouse driver's coordinates: the same for every front end.
#pragma once

#include <cstdint>
#include <optional>

namespace frontend {

struct Size {
  int w = 0;
  int h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The picture's aspect: whatever the mode's pixel grid, it filled a 4:3 tube.
constexpr int kAspectW = 4;
constexpr int kAspectH = 3;
// The window's default size is a whole multiple of this.
constexpr Size kBaseWindow{640, 480};
// The shortest side a window's first size has (where the desktop has room).
constexpr int kMinWindowSide = 64;

// The picture's place in an output of the given size in pixels: as large as
// fits at 4:3, centred, black around it. Empty for an empty output.
Rect PictureRect(Size output);

// The whole-number factors for the nearest-neighbour pre-scale of a page of
// the given size, before the smooth scale to the picture rectangle: the
// picture's size over the page's, rounded, at least 1, so the smooth pass
// stretches or shrinks by less than half a pixel per pixel; kept within the
// renderer's texture limit (0: no limit). At 1 by 1 there is no pre-scale.
Size PreScale(Size page, Rect picture, int maxTextureSize);

// Where the pointer, at (x, y) in window coordinates (which may lie outside
// the window while a button drags it there), lands in the mouse driver's
// coordinates for a screen of the given size: 0..w-1 by 0..h-1, clamped, so
// outside the picture the nearest edge counts. The window's size is in its own
// coordinates, the output's and the picture's in pixels; they differ on HiDPI
// displays. Nothing when any of the sizes is empty (a minimised window).
struct DriverPoint {
  int x = 0;
  int y = 0;
};
std::optional<DriverPoint> PointerToDriver(int x, int y, Size window, Size output, Rect picture,
                                           Size screen);

// The window's first size and, with square pixels, the picture's place in it:
// what the window options ask for, fitted to the desktop.

// The page's own pixel grid, shown square by --square-pixels.
constexpr Size kSquarePage{640, 350};

// How the picture fills the window.
enum class PictureFit {
  kFourToThree,   // as a 4:3 monitor showed it, each pixel 480/350 as tall as wide
  kSquarePixels,  // the page's pixels square, at a whole multiple
};

// The window's size before the user resizes it: `requested` (--size) scaled
// down to fit the usable desktop if it does not, keeping its shape, though no
// side goes below kMinWindowSide (16384x64 on a 1920x1040 desktop: 1920x64,
// not 1920x7); else the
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

}  // namespace frontend
