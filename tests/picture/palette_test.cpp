/*
 * Checks the palette's colours as RGB, and that PaletteInFormat passes them through a packing
 * function given by the caller.
 */
#include "hosts/shared/picture/palette.h"

#include <gtest/gtest.h>

namespace frontend {
namespace {

TEST(PaletteRgb, TheColoursThePictureIsDrawnIn) {
  EXPECT_EQ(PaletteRgb(0), (Rgb{0, 0, 0}));            // background
  EXPECT_EQ(PaletteRgb(2), (Rgb{0, 0xAA, 0}));         // green
  EXPECT_EQ(PaletteRgb(4), (Rgb{0xAA, 0, 0}));         // red
  EXPECT_EQ(PaletteRgb(6), (Rgb{0xAA, 0x55, 0}));      // brown, not dark yellow
  EXPECT_EQ(PaletteRgb(15), (Rgb{0xFF, 0xFF, 0xFF}));  // white
}

// The two packings swap red and blue, so a mixed-up channel shows: index 4 is pure red and lands
// in the high colour byte of one, the low byte of the other.
TEST(PaletteInFormat, PacksEachIndexThroughTheHostsFormat) {
  const auto argb = PaletteInFormat(
      [](Rgb c) { return 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; });
  const auto abgr = PaletteInFormat(
      [](Rgb c) { return 0xFF000000u | uint32_t{c.b} << 16 | uint32_t{c.g} << 8 | c.r; });
  EXPECT_EQ(argb[4], 0xFFAA0000u);
  EXPECT_EQ(abgr[4], 0xFF0000AAu);
  EXPECT_EQ(argb[9], 0xFF5555FFu);
  EXPECT_EQ(abgr[9], 0xFFFF5555u);
}

}  // namespace
}  // namespace frontend
