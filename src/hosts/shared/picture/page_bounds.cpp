/*
 * Scans the block marks row by row, a 64-bit word at a time, and widens one rectangle around the
 * set bits, using only the lowest and highest bit of each word.
 */
#include "hosts/shared/picture/page_bounds.h"

#include <algorithm>
#include <bit>

#include "pc/screen.h"

namespace frontend {

Rect ChangedBounds(const uint64_t* blocks, int width, int height) {
  int top = height;
  int bottom = -1;
  int left = width;
  int right = 0;
  for (int y = 0; y < height; ++y) {
    const uint64_t* row = blocks + static_cast<size_t>(y) * pc::kBlockWordsPerRow;
    for (int w = 0; w < pc::kBlockWordsPerRow; ++w) {
      if (row[w] == 0) continue;
      top = std::min(top, y);
      bottom = y;
      const int first = (w * 64 + std::countr_zero(row[w])) * pc::kBlockPixels;
      // One past the last marked block, so with blocks of 8 pixels, bits 2 and 5 of word 0 span
      // pixels 16 to 48. The zero test above matters, since an empty word has no such bits.
      const int last = (w * 64 + 63 - std::countl_zero(row[w]) + 1) * pc::kBlockPixels;
      left = std::min(left, first);
      right = std::max(right, std::min(last, width));
    }
  }
  if (bottom < 0 || right <= left) return {};
  return {left, top, right - left, bottom - top + 1};
}

}  // namespace frontend
