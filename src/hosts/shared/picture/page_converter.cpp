/*
 * Narrows down which blocks of a page may have changed and keeps a 32-bit copy of the page current
 * in those blocks. Convert hands PageChanges::Update a callback that translates one block; Update
 * in turn calls FindArea and SeenPageIntact before it replaces the remembered record, marks and
 * page number. Those helpers therefore compare against the previous look.
 */
#include "hosts/shared/picture/page_converter.h"

#include <algorithm>

namespace frontend {

namespace {

std::array<uint32_t, 16> EgaColours() {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | pc::kEgaPalette[i];
  return colours;
}

}  // namespace

bool PageChanges::FindArea(const pc::DrawRecord& now) {
  const std::optional<size_t> unlike = now.CallsUnlike(seen_);
  const size_t longer = std::max(now.calls.size(), seen_.calls.size());
  // Most calls moved (the scene turns): their boxes would cover nearly
  // every marked block anyway.
  if (!unlike || 4 * *unlike > 3 * longer) return false;
  std::fill_n(area_.begin(), static_cast<size_t>(height_) * pc::kBlockWordsPerRow, uint64_t{0});
  for (size_t i = 0; i < longer; ++i) {
    if (now.SameCall(i, seen_)) continue;
    // Both boxes are needed: the new one for what is now drawn, the old one for what must be
    // erased. Past the end of the shorter list only one exists.
    if (i < now.calls.size()) AddBox(now.Box(i));
    if (i < seen_.calls.size()) AddBox(seen_.Box(i));
  }
  return true;
}

bool PageChanges::SeenPageIntact(const pc::ScreenView& screen) const {
  // If the same page is shown again, its earlier pixels may have been drawn over, so only the
  // other page can serve for comparison.
  return seenPage_ != screen.shownPage && seenPage_ >= 0 &&
         screen.other.drawRecord->CallsUnlike(seen_) == 0;
}

void PageChanges::AddBox(const pc::PixelBox& box) {
  using pc::kBlockPixels;
  using pc::kBlockWordsPerRow;
  const int top = std::max(box.top, 0);
  const int bottom = std::min(box.bottom, height_ - 1);
  const int first = std::max(box.left, 0) / kBlockPixels;
  const int last = std::min(box.right, width_ - 1) / kBlockPixels;
  // The test of box.right is needed because division truncates towards zero: a right edge of -3
  // would otherwise give block 0 and mark it.
  if (top > bottom || box.right < 0 || first > last) return;
  for (int y = top; y <= bottom; ++y) {
    pc::MarkBlocks(area_.data() + static_cast<size_t>(y) * kBlockWordsPerRow, first, last);
  }
}

PageConverter::PageConverter() : PageConverter(EgaColours()) {}

PageConverter::PageConverter(const std::array<uint32_t, 16>& colours)
    : pixels_(static_cast<size_t>(pc::kMaxWidth) * pc::kMaxHeight, 0) {
  for (size_t pair = 0; pair < pairs_.size(); ++pair) {
    // Left index 3 and right index 5 make pair 0x53, which holds colours[3], then colours[5].
    pairs_[pair] = {colours[pair & 15], colours[pair >> 4]};
  }
}

const uint32_t* PageConverter::Convert(const pc::ScreenView& screen) {
  const auto width = static_cast<size_t>(screen.width);
  changes_.Update(screen, [this, width](const uint8_t* row, int y, int x) {
    // Eight pixels, two at a time.
    const uint8_t* from = row + x;
    // The picture is packed at the screen's width, unlike the page's rows. A new width moves every
    // pixel, which works because Update then reports all blocks.
    uint32_t* to = pixels_.data() + static_cast<size_t>(y) * width + static_cast<size_t>(x);
    for (int k = 0; k < pc::kBlockPixels; k += 2) {
      const auto& two = pairs_[(from[k] & 15u) | (from[k + 1] & 15u) << 4];
      std::memcpy(to + k, two.data(), sizeof two);
    }
  });
  return pixels_.data();
}

}  // namespace frontend
