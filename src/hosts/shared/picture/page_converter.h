// The page on display, as a window needs it: which of its 8-pixel blocks
// changed since the last look (PageChanges), and the page as 32-bit pixels
// kept up to date in just those blocks (PageConverter). Both read the screen
// as the retrace hands it to the front end (pc::ScreenView).
//
// Only blocks marked on the page now or on the page looked at last can have
// changed (everything else is background on both), and of those only the
// ones inside the boxes of the drawing calls in which the two pages' draw
// records differ (pc::DrawRecord): no pixel need be compared (a PageChanges
// made to confirm with pixels looks at some, below). The scene redrawn
// unchanged on the other page changes nothing; a moved line changes the
// marked blocks within its box, then and now.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/screen.h"

namespace frontend {

class PageChanges {
 public:
  PageChanges() = default;
  // With `confirmWithPixels`, a block drawn on both pages counts as changed
  // only if its pixels differ from those of the page seen last, where that
  // page still holds what it held then (its record says so): for front ends
  // whose work for a block costs far more than a look at it (the CPU
  // scalers, which also send fewer pixels so).
  explicit PageChanges(bool confirmWithPixels) : confirmWithPixels_(confirmWithPixels) {}

  // Compares the page on display with the page seen last and takes it as
  // seen. Calls onBlock(row, y, x) for every block that changed: row is the
  // page's row y, x the block's first pixel. After a whole look (the first, or after
  // Invalidate or a new screen size), that is every block of the screen.
  template <typename OnBlock>
  void Update(const pc::ScreenView& screen, OnBlock&& onBlock);
  void Update(const pc::ScreenView& screen) {
    Update(screen, [](const uint8_t*, int, int) {});
  }

  // The blocks the last Update found changed, in the layout of the pages'
  // block marks.
  const uint64_t* ChangedBlocks() const { return changed_.data(); }
  bool Changed() const { return anyChanged_; }
  bool Whole() const { return whole_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The next Update looks at the whole page.
  void Invalidate() { valid_ = false; }

 private:
  using Marks = std::array<uint64_t, pc::kMaxHeight * pc::kBlockWordsPerRow>;

  // Sets area_ to the blocks inside the boxes of the calls in which `now`
  // and the record seen last differ; false when that is every block.
  bool FindArea(const pc::DrawRecord& now);
  // The page seen last is the other page of `screen` and holds what it held
  // then.
  bool SeenPageIntact(const pc::ScreenView& screen) const;
  void AddBox(const pc::PixelBox& box);

  bool confirmWithPixels_ = false;
  pc::DrawRecord seen_;  // the record of the page seen last
  int seenPage_ = -1;
  Marks seenMarks_{};
  Marks area_{};
  Marks changed_{};
  int width_ = 0;
  int height_ = 0;
  bool valid_ = false;
  bool anyChanged_ = false;
  bool whole_ = false;
};

class PageConverter {
 public:
  PageConverter();
  // colours[i] is the pixel for palette index i (0xFF000000 | pc::kEgaPalette[i]
  // by default).
  explicit PageConverter(const std::array<uint32_t, 16>& colours);

  // Brings the picture up to date with the page on display; returns
  // screen.width x screen.height pixels, row by row.
  const uint32_t* Convert(const pc::ScreenView& screen);

  const uint32_t* Pixels() const { return pixels_.data(); }
  int Width() const { return changes_.Width(); }
  int Height() const { return changes_.Height(); }

  // What the last Convert changed (see PageChanges).
  const uint64_t* ChangedBlocks() const { return changes_.ChangedBlocks(); }
  bool Changed() const { return changes_.Changed(); }
  bool ConvertedWhole() const { return changes_.Whole(); }

  // The next Convert redraws every pixel.
  void Invalidate() { changes_.Invalidate(); }

 private:
  PageChanges changes_;
  std::vector<uint32_t> pixels_;
  // The pixels of two neighbours for each pair of indices: left | right << 4.
  std::array<std::array<uint32_t, 2>, 256> pairs_{};
};

template <typename OnBlock>
void PageChanges::Update(const pc::ScreenView& screen, OnBlock&& onBlock) {
  using pc::kBlockPixels;
  using pc::kBlockWordsPerRow;
  using pc::kMaxWidth;
  const uint8_t* data = screen.shown.pixels;
  const uint64_t* marks = screen.shown.blockMarks;
  whole_ = !valid_ || width_ != screen.width || height_ != screen.height;
  uint64_t any = 0;
  if (whole_) {
    width_ = screen.width;
    height_ = screen.height;
    valid_ = true;
    changed_.fill(0);
    for (int y = 0; y < height_; ++y) {
      const uint8_t* row = data + static_cast<size_t>(y) * kMaxWidth;
      for (int x = 0; x + kBlockPixels <= width_; x += kBlockPixels) {
        const int block = x / kBlockPixels;
        changed_[static_cast<size_t>(y) * kBlockWordsPerRow + static_cast<size_t>(block / 64)] |=
            uint64_t{1} << (block % 64);
        onBlock(row, y, x);
      }
    }
    any = 1;
  } else {
    const bool some = FindArea(*screen.shown.drawRecord);
    const uint8_t* seenData =
        confirmWithPixels_ && SeenPageIntact(screen) ? screen.other.pixels : nullptr;
    for (int y = 0; y < height_; ++y) {
      const size_t rowAt = static_cast<size_t>(y) * kMaxWidth;
      const uint8_t* now = data + rowAt;
      for (int w = 0; w < kBlockWordsPerRow; ++w) {
        const size_t at = static_cast<size_t>(y) * kBlockWordsPerRow + static_cast<size_t>(w);
        uint64_t changed = marks[at] | seenMarks_[at];
        if (some) changed &= area_[at];
        if (seenData != nullptr) {
          for (uint64_t bits = changed & marks[at] & seenMarks_[at]; bits != 0; bits &= bits - 1) {
            const int bit = std::countr_zero(bits);
            const size_t x = static_cast<size_t>(w * 64 + bit) * kBlockPixels;
            if (std::memcmp(now + x, seenData + rowAt + x, kBlockPixels) == 0) {
              changed &= ~(uint64_t{1} << bit);
            }
          }
        }
        for (uint64_t bits = changed; bits != 0; bits &= bits - 1) {
          const int bit = std::countr_zero(bits);
          onBlock(now, y, (w * 64 + bit) * kBlockPixels);
        }
        changed_[at] = changed;
        any |= changed;
      }
    }
  }
  anyChanged_ = any != 0;
  std::memcpy(seenMarks_.data(), marks, sizeof seenMarks_);
  seenPage_ = screen.shownPage;
  seen_ = *screen.shown.drawRecord;
}

}  // namespace frontend
