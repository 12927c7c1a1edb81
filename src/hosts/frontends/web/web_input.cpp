/*
 * Reduces pointer buttons to driver bits and matches key names against a fixed list.
 */
#include "hosts/frontends/web/web_input.h"

#include <array>

#include "hosts/shared/session/input.h"

namespace web_front {

uint16_t DriverButtonsFor(uint32_t domButtons, PointerKind kind) {
  if (kind == PointerKind::kTouch) return 0;
  // Bits above the third are dropped: 9, primary plus back, passes as left alone.
  return frontend::DriverButtons((domButtons & 1u) != 0, (domButtons & 2u) != 0,
                                 (domButtons & 4u) != 0);
}

bool IsModifierKeyName(std::string_view key) {
  // Matching is exact, case included, so "shift" would count as a key press.
  static constexpr std::array<std::string_view, 15> kModifiers = {
      "Shift", "Control", "Alt",      "AltGraph", "Meta",       "OS",     "Super",     "Hyper",
      "Fn",    "FnLock",  "CapsLock", "NumLock",  "ScrollLock", "Symbol", "SymbolLock"};
  for (const std::string_view name : kModifiers) {
    if (key == name) return true;
  }
  return false;
}

}  // namespace web_front
