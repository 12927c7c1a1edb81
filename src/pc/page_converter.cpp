#include "pc/page_converter.h"

#include <bit>
#include <cstring>

namespace pc {

PageConverter::PageConverter() : pixels_(static_cast<size_t>(kMaxWidth) * kMaxHeight, 0) {
  for (size_t i = 0; i < colours_.size(); ++i) colours_[i] = 0xFF000000u | kEgaPalette[i];
}

void PageConverter::ConvertAll(const uint8_t* page) {
  for (int y = 0; y < height_; ++y) {
    const uint8_t* from = page + static_cast<size_t>(y) * kMaxWidth;
    uint32_t* to = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = 0; x < width_; ++x) to[x] = colours_[from[x] & 15];
  }
}

const uint32_t* PageConverter::Convert(int page) {
  const uint8_t* data = PageData(page);
  const uint64_t* marks = PageBlockMarks(page);
  if (!valid_ || width_ != ScreenWidth() || height_ != ScreenHeight()) {
    width_ = ScreenWidth();
    height_ = ScreenHeight();
    ConvertAll(data);
    valid_ = true;
  } else {
    for (int y = 0; y < height_; ++y) {
      const uint8_t* from = data + static_cast<size_t>(y) * kMaxWidth;
      uint32_t* to = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
      for (int w = 0; w < kBlockWordsPerRow; ++w) {
        const size_t at = static_cast<size_t>(y) * kBlockWordsPerRow + static_cast<size_t>(w);
        for (uint64_t bits = marks[at] | shownMarks_[at]; bits != 0; bits &= bits - 1) {
          const int x0 = (w * 64 + std::countr_zero(bits)) * kBlockPixels;
          for (int x = x0; x < x0 + kBlockPixels; ++x) to[x] = colours_[from[x] & 15];
        }
      }
    }
  }
  std::memcpy(shownMarks_.data(), marks, sizeof shownMarks_);
  return pixels_.data();
}

}  // namespace pc
