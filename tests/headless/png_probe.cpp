// headless_png_probe FILE: prints what the runner tests check in a PNG.
//   size W H
//   depth D
//   colour-type T
//   colours RRGGBB...      every colour present, sorted
//   outside-palette N      pixels whose colour is not in the EGA palette
//   corner TEXT RRGGBB     the page number glyph in the top-left 8x8 cell
#include <cstdio>
#include <set>

#include "pc/graph.h"
#include "png_read.h"

namespace {

uint32_t Pixel(const PngFile& png, uint32_t x, uint32_t y) {
  const size_t at = (static_cast<size_t>(y) * png.width + x) * 3;
  return (uint32_t{png.rgb[at]} << 16) | (uint32_t{png.rgb[at + 1]} << 8) | png.rgb[at + 2];
}

// The digit whose glyph the cell shows exactly, in the colour it is drawn in.
void PrintCorner(const PngFile& png) {
  for (const char digit : {'0', '1'}) {
    const uint8_t* glyph = pc::kFont8x8[digit - pc::kFontFirst];
    uint32_t ink = 0;
    bool matches = true;
    for (uint32_t y = 0; y < 8 && matches; ++y) {
      for (uint32_t x = 0; x < 8 && matches; ++x) {
        const uint32_t colour = Pixel(png, x, y);
        const bool set = (glyph[y] & (0x80 >> x)) != 0;
        if (!set) {
          matches = colour == 0;
        } else if (ink == 0) {
          ink = colour;
          matches = colour != 0;
        } else {
          matches = colour == ink;
        }
      }
    }
    if (matches) {
      std::printf("corner %c %06X\n", digit, ink);
      return;
    }
  }
  std::printf("corner none\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: headless_png_probe FILE\n");
    return 2;
  }
  const PngFile png = ReadPng(argv[1]);
  if (!png.error.empty()) {
    std::fprintf(stderr, "headless_png_probe: %s\n", png.error.c_str());
    return 1;
  }
  std::printf("size %u %u\ndepth %d\ncolour-type %d\n", png.width, png.height, png.bitDepth,
              png.colourType);
  const std::set<uint32_t> palette(std::begin(pc::kEgaPalette), std::end(pc::kEgaPalette));
  std::set<uint32_t> colours;
  size_t outside = 0;
  for (uint32_t y = 0; y < png.height; ++y) {
    for (uint32_t x = 0; x < png.width; ++x) {
      const uint32_t colour = Pixel(png, x, y);
      colours.insert(colour);
      if (!palette.contains(colour)) ++outside;
    }
  }
  std::printf("colours");
  for (const uint32_t colour : colours) std::printf(" %06X", colour);
  std::printf("\noutside-palette %zu\n", outside);
  if (png.width >= 8 && png.height >= 8) PrintCorner(png);
  return 0;
}
