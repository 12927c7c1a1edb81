/*
 * Pure functions over sizes, key codes and names, with no state between calls. The rectangle that
 * PictureRect computes is meant to feed both PreScale, which derives a factor for each axis from
 * it, and PointerToDriver, which undoes the same placement for the mouse. The renderer and driver
 * checks compare names without regard to case.
 */
#include "frontend/sdl/window_math.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace sdl_front {

Size DefaultWindowSize(Size usable) {
  // The smaller quotient decides: 1920x1040 gives min(3, 2) = 2, so 1280x960. An empty desktop
  // still gives 1x.
  const int factor = std::max(1, std::min(usable.w / kBaseWindow.w, usable.h / kBaseWindow.h));
  return {kBaseWindow.w * factor, kBaseWindow.h * factor};
}

Rect PictureRect(Size output) {
  if (output.w <= 0 || output.h <= 0) return {};
  Rect r;
  if (int64_t{output.w} * kAspectH > int64_t{output.h} * kAspectW) {
    // Wider than 4:3: full height, bars left and right.
    r.h = output.h;
    // Adding half the divisor rounds to nearest: a height of 101 gives (808 + 3) / 6 = 135, where
    // plain division would give 134.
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
  // The axes may differ: a 640x350 page in a 1440x1080 picture gets 2 across (2.25) and 3 down
  // (3.09).
  int k = std::max(1, (2 * picture + page) / (2 * page));  // picture / page, rounded
  // The inner max keeps the factor at 1 when the page alone exceeds the limit and the division
  // gives 0.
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
  // The half puts the point in the middle of the pointer's unit. With a window of 960, an output
  // of 1920 and a picture 1440 wide from 240, pointer 480 is pixel 961 and lands on 320 of 640.
  const double pixel = (pointer + 0.5) * outputSize / windowSize;
  const double at = std::floor((pixel - pictureStart) * screenSize / pictureSize);
  // Clamped while still a double, since converting an out-of-range value to int is undefined.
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

PresentAction PlanPresent(bool pictureChanged, bool windowExposed, bool layoutChanged) {
  // The order matters: a new layout needs a full redraw even if the window was also exposed, and
  // an exposed window needs the whole picture even if only parts changed.
  if (layoutChanged) return PresentAction::kRedraw;
  if (windowExposed) return PresentAction::kRepeat;
  return pictureChanged ? PresentAction::kChanges : PresentAction::kNothing;
}

uint16_t DriverButtons(bool left, bool right, bool middle) {
  return static_cast<uint16_t>((left ? 1 : 0) | (right ? 2 : 0) | (middle ? 4 : 0));
}

bool IsModifierKey(int keyCode) {
  switch (keyCode) {
    case hid_key::kCapsLock:
    case hid_key::kScrollLock:
    case hid_key::kNumLock:
    case hid_key::kModeSwitch: return true;
    // The eight modifier usages are contiguous, 224 to 231, so a range covers them; kModeSwitch
    // lies outside it and needs its own case.
    default: return keyCode >= hid_key::kLeftCtrl && keyCode <= hid_key::kRightGui;
  }
}

namespace {

bool SameName(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal here takes no end for b and would read past a
  // shorter one.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
           return std::tolower(static_cast<unsigned char>(p)) ==
                  std::tolower(static_cast<unsigned char>(q));
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

bool IsSoftwareRenderer(std::string_view name, bool accelerated, std::string_view glRenderer) {
  if (SameName(name, "software") || !accelerated) return true;
  std::string lower(glRenderer);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Matched as substrings, so version text around the name does no harm; entries must be lower
  // case, like the string searched.
  for (const std::string_view rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                            "gdi generic", "apple software renderer"}) {
    if (lower.find(rasteriser) != std::string::npos) return true;
  }
  return false;
}

bool IsInvisibleFallback(std::string_view driver, std::string_view requested) {
  if (!SameName(driver, "offscreen") && !SameName(driver, "dummy")) return false;
  while (!requested.empty()) {
    const size_t comma = requested.find(',');
    // Without a comma, substr takes all that is left. For "x11, dummy" and driver "dummy", the
    // second pass trims the blank and matches.
    if (SameName(Trim(requested.substr(0, comma)), driver)) return false;
    if (comma == std::string_view::npos) break;
    requested.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace sdl_front
