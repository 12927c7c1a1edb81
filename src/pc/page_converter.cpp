/*
 * Keeps a 32-bit picture of a page of palette indices and rewrites just the blocks that changes_
 * hands to the callback, looking pixels up in pairs through a table the constructor fills once.
 */
#include "pc/page_converter.h"

namespace pc {

namespace {

std::array<uint32_t, 16> EgaColours() {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | kEgaPalette[i];
  return colours;
}

}  // namespace

PageChanges::PageChanges() : indices_(static_cast<size_t>(kMaxWidth) * kMaxHeight, 0) {}

PageConverter::PageConverter() : PageConverter(EgaColours()) {}

PageConverter::PageConverter(const std::array<uint32_t, 16>& colours)
    : pixels_(static_cast<size_t>(kMaxWidth) * kMaxHeight, 0) {
  for (size_t pair = 0; pair < pairs_.size(); ++pair) {
    // The low four bits pick the left pixel, the high four the right one: pair 0x21 holds colours
    // 1 and 2, in the order Convert copies them out.
    pairs_[pair] = {colours[pair & 15], colours[pair >> 4]};
  }
}

const uint32_t* PageConverter::Convert(int page) {
  const auto width = static_cast<size_t>(ScreenWidth());
  changes_.Update(page, [this, width](const uint8_t* row, int y, int x) {
    // Eight pixels, two at a time.
    const uint8_t* from = row + x;
    uint32_t* to = pixels_.data() + static_cast<size_t>(y) * width + static_cast<size_t>(x);
    for (int k = 0; k < kBlockPixels; k += 2) {
      const auto& two = pairs_[(from[k] & 15u) | (from[k + 1] & 15u) << 4];
      std::memcpy(to + k, two.data(), sizeof two);
    }
  });
  return pixels_.data();
}

}  // namespace pc
