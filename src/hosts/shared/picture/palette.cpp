/*
 * Splits a 0xRRGGBB palette entry into its three bytes, with the index wrapped modulo 16.
 */
#include "hosts/shared/picture/palette.h"

namespace frontend {

Rgb PaletteRgb(int index) {
  const uint32_t rgb = pc::kEgaPalette[index & (kPaletteColours - 1)];
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
          static_cast<uint8_t>(rgb)};
}

}  // namespace frontend
