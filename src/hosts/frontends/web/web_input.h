// The page's input, as plain values: the pointer's buttons and which keys
// count as key presses.
#pragma once

#include <cstdint>
#include <string_view>

namespace web_front {

// A pointer event's kind (PointerEvent.pointerType); the numbers are the
// page's (page.js).
enum class PointerKind { kMouse = 0, kPen = 1, kTouch = 2 };

// The driver's button bits for a pointer event's `buttons`: the browser's
// primary, secondary and auxiliary bits are already left, right and middle
// (bits 0, 1, 2); the back and forward buttons above them are not the
// driver's. A pen's tip is its primary button and its barrel button the
// secondary, so it works as a mouse. A finger on a touch screen steers the
// position with no button held: a touch would otherwise press the left
// button, and the left button turns the scene.
uint16_t DriverButtonsFor(uint32_t domButtons, PointerKind kind);

// Keys (by KeyboardEvent.key) that on a PC put nothing in the keyboard
// buffer: Shift, Ctrl, Alt, AltGr, the system keys, the lock keys and Fn.
// Pressing one alone is no key press.
bool IsModifierKeyName(std::string_view key);

}  // namespace web_front
