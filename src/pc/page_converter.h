// Turns the page on display into 32-bit pixels (0xFFRRGGBB) through the EGA
// palette, keeping the picture between calls and converting only the 8-pixel
// blocks that can have changed: those marked on the page now or on the page
// converted last. Everything else is background on both.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/graph.h"

namespace pc {

class PageConverter {
 public:
  PageConverter();

  // Brings the picture up to date with `page`; returns ScreenWidth() x
  // ScreenHeight() pixels, row by row.
  const uint32_t* Convert(int page);

  const uint32_t* Pixels() const { return pixels_.data(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The next Convert redraws every pixel.
  void Invalidate() { valid_ = false; }

 private:
  void ConvertAll(const uint8_t* page);

  std::vector<uint32_t> pixels_;
  std::array<uint64_t, kMaxHeight * kBlockWordsPerRow> shownMarks_{};
  std::array<uint32_t, 16> colours_{};
  int width_ = 0;
  int height_ = 0;
  bool valid_ = false;
};

}  // namespace pc
