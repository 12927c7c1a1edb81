// The display's sixteen colours as red, green and blue, and in the pixel
// format a host's image takes.
#pragma once

#include <array>
#include <cstdint>

#include "pc/screen.h"

namespace frontend {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr int kPaletteColours = 16;

// Palette index 0..15 to its colour.
Rgb PaletteRgb(int index);

// The palette as pack(Rgb) makes pixels of it, by index.
template <typename Pack>
std::array<uint32_t, kPaletteColours> PaletteInFormat(Pack&& pack) {
  std::array<uint32_t, kPaletteColours> pixels{};
  for (int i = 0; i < kPaletteColours; ++i) pixels[static_cast<size_t>(i)] = pack(PaletteRgb(i));
  return pixels;
}

}  // namespace frontend
