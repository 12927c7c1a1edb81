// The window front end's arithmetic: where the picture goes in the window,
// how the pointer maps onto the mouse driver's coordinates, which keys count
// as key presses, and which video drivers show nothing. No SDL in here, so it
// runs without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sdl_front {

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

// The largest whole multiple of 640x480 that fits in the usable desktop area,
// at least 1x.
Size DefaultWindowSize(Size usable);

// The picture's place in an output of the given size in pixels: as large as
// fits at 4:3, centred, black around it. Empty for an empty output.
Rect PictureRect(Size output);

// The whole-number factors for the nearest-neighbour pre-scale of a page of
// the given size, before the smooth scale to the picture rectangle: the
// picture's size over the page's, rounded, at least 1, so the smooth pass
// stretches or shrinks by less than half a pixel per pixel; kept within the
// renderer's texture limit (0: no limit). At 1 by 1 there is no pre-scale.
Size PreScale(Size page, Rect picture, int maxTextureSize);

// What a retrace sends to the window.
enum class PresentAction {
  kNothing,  // the window shows the picture as it is: send nothing
  kChanges,  // the parts of the picture that changed
  kRepeat,   // the whole picture, changed or not (the window lost what it showed)
  kRedraw,   // the whole picture made afresh (the window's size or surface is new)
};
PresentAction PlanPresent(bool pictureChanged, bool windowExposed, bool layoutChanged);

// Renderers that draw on the CPU, where a present costs a whole window's
// worth of pixel work: SDL's own software renderer, one SDL does not call
// accelerated, or an OpenGL one whose GL_RENDERER names a software
// rasteriser (Mesa's llvmpipe, softpipe and swrast, Windows' GDI Generic,
// Apple's software renderer).
bool IsSoftwareRenderer(std::string_view name, bool accelerated, std::string_view glRenderer);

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

// Host mouse buttons to the driver's bits: left 0, right 1, middle 2.
uint16_t DriverButtons(bool left, bool right, bool middle);

// Keys by their USB HID usage number, which is also the host's key code.
namespace hid_key {
constexpr int kCapsLock = 57;
constexpr int kScrollLock = 71;
constexpr int kNumLock = 83;
constexpr int kLeftCtrl = 224;
constexpr int kLeftShift = 225;
constexpr int kLeftAlt = 226;
constexpr int kLeftGui = 227;
constexpr int kRightCtrl = 228;
constexpr int kRightShift = 229;
constexpr int kRightAlt = 230;  // AltGr on most layouts
constexpr int kRightGui = 231;
constexpr int kModeSwitch = 257;  // AltGr where the layout names it Mode_switch; past HID's range
}  // namespace hid_key

// Keys that on a PC put nothing in the keyboard buffer: Shift, Ctrl, Alt,
// AltGr, Super and the lock keys. Pressing one alone is no key press.
bool IsModifierKey(int keyCode);

// SDL picked, on its own, a video driver that shows nothing. Asked for by
// name (requested: the SDL_VIDEODRIVER value, possibly a comma list), the same
// driver is the user's choice and counts as a window system.
bool IsInvisibleFallback(std::string_view driver, std::string_view requested);

}  // namespace sdl_front
