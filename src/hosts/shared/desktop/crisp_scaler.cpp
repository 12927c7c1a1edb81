#include "hosts/shared/desktop/crisp_scaler.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "pc/screen.h"

namespace frontend {

std::vector<Tap> AxisTaps(int source, int factor, int picture) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(picture, 0)));
  if (source <= 0 || factor <= 0) return taps;
  const int texels = source * factor;
  for (int i = 0; i < picture; ++i) {
    // The sample point in the pre-scaled image's texel coordinates, where
    // texel t's centre is t.
    const double at = (i + 0.5) * texels / picture - 0.5;
    const double below = std::floor(at);
    const int t0 = std::clamp(static_cast<int>(below), 0, texels - 1);
    const int t1 = std::clamp(static_cast<int>(below) + 1, 0, texels - 1);
    Tap& tap = taps[static_cast<size_t>(i)];
    tap.first = t0 / factor;
    tap.second = t1 / factor;
    tap.weight = static_cast<int>(std::lround((at - below) * 256));
    if (tap.weight == 256) tap.first = tap.second;
    if (tap.weight == 0) tap.second = tap.first;
    if (tap.first == tap.second) tap.weight = 0;
  }
  return taps;
}

namespace {

constexpr int kWords = pc::kBlockWordsPerRow;

// Calls f(first, last) for each run of consecutive marked blocks first..last - 1
// of one row's mark words, among its first `blocks` blocks.
template <typename F>
void ForEachRun(const uint64_t* words, int blocks, F&& f) {
  int from = 0;
  while (from < blocks) {
    int word = from / 64;
    uint64_t set = words[word] & (~uint64_t{0} << (from % 64));
    while (set == 0) {
      if (++word == kWords) return;
      set = words[word];
    }
    const int first = word * 64 + std::countr_zero(set);
    if (first >= blocks) return;
    uint64_t clear = ~words[word] & (~uint64_t{0} << (first % 64));
    while (clear == 0 && ++word < kWords) clear = ~words[word];
    const int last =
        std::min(blocks, clear == 0 ? kWords * 64 : word * 64 + std::countr_zero(clear));
    f(first, last);
    from = last;
  }
}

}  // namespace

void CrispScaler::Configure(Size source, Size picture, Size factor,
                            const std::array<uint32_t, 16>& colours) {
  source_ = source;
  picture_ = picture;
  colours_ = colours;
  columns_ = AxisTaps(source.w, factor.w, picture.w);
  rows_ = AxisTaps(source.h, factor.h, picture.h);

  identityColumns_ = true;
  for (int x = 0; x < picture.w; ++x) {
    identityColumns_ = identityColumns_ && columns_[static_cast<size_t>(x)] == Tap{x, x, 0};
  }

  const int blocks = source.w / pc::kBlockPixels;
  blockColumns_.assign(static_cast<size_t>(blocks), Span{picture.w, 0});
  for (int x = 0; x < picture.w; ++x) {
    const Tap& tap = columns_[static_cast<size_t>(x)];
    for (const int from : {tap.first, tap.second}) {
      Span& span = blockColumns_[static_cast<size_t>(from / pc::kBlockPixels)];
      span.first = std::min(span.first, x);
      span.last = std::max(span.last, x + 1);
    }
  }
  // In a picture narrower than the page has blocks, some blocks no column
  // reads. The columns rise with the blocks, so such a block takes the start
  // of the next block read and the end of the last one before it: a run of
  // blocks then spans exactly the columns that read any of them.
  for (int block = blocks - 2; block >= 0; --block) {
    Span& span = blockColumns_[static_cast<size_t>(block)];
    if (span.last == 0) span.first = blockColumns_[static_cast<size_t>(block) + 1].first;
  }
  for (int block = 1, lastEnd = blockColumns_.empty() ? 0 : blockColumns_[0].last; block < blocks;
       ++block) {
    Span& span = blockColumns_[static_cast<size_t>(block)];
    if (span.last == 0) span.last = lastEnd;
    lastEnd = span.last;
  }

  blends_.clear();
  rowBlend_.assign(static_cast<size_t>(picture.h), 0);
  std::array<int, 257> blendOfWeight;
  blendOfWeight.fill(-1);
  for (int y = 0; y < picture.h; ++y) {
    const int weight = rows_[static_cast<size_t>(y)].weight;
    if (blendOfWeight[static_cast<size_t>(weight)] < 0) {
      blendOfWeight[static_cast<size_t>(weight)] = static_cast<int>(blends_.size());
      Blend& blend = blends_.emplace_back();
      for (size_t pair = 0; pair < blend.size(); ++pair) {
        blend[pair] =
            MixPixels(colours[pair & 15], colours[pair >> 4], static_cast<uint32_t>(weight));
      }
    }
    rowBlend_[static_cast<size_t>(y)] = blendOfWeight[static_cast<size_t>(weight)];
  }

  allBlocks_.assign(static_cast<size_t>(source.h) * kWords, 0);
  for (int y = 0; y < source.h; ++y) {
    for (int block = 0; block < blocks; ++block) {
      allBlocks_[static_cast<size_t>(y) * kWords + static_cast<size_t>(block / 64)] |=
          uint64_t{1} << (block % 64);
    }
  }
  rowSpans_.assign(static_cast<size_t>(picture.h), Span{});
}

void CrispScaler::Scale(const uint8_t* indices, ptrdiff_t indexPitch, const uint64_t* changedBlocks,
                        uint32_t* destination, ptrdiff_t destinationPitch,
                        std::vector<Rect>& rewritten) {
  if (picture_.w <= 0 || picture_.h <= 0 || source_.w <= 0 || source_.h <= 0) return;
  const uint64_t* changed = changedBlocks != nullptr ? changedBlocks : allBlocks_.data();
  const int blocks = source_.w / pc::kBlockPixels;

  // Each picture row whose two source rows changed, where they did. Where a
  // column reads one source pixel (all but the ones that straddle a border of
  // the pre-scale), the row's blend table gives the pixel from the two
  // indices at once.
  for (int y = 0; y < picture_.h; ++y) {
    const Tap& tap = rows_[static_cast<size_t>(y)];
    uint64_t words[kWords];
    uint64_t any = 0;
    for (int w = 0; w < kWords; ++w) {
      words[w] = changed[static_cast<size_t>(tap.first) * kWords + static_cast<size_t>(w)] |
                 changed[static_cast<size_t>(tap.second) * kWords + static_cast<size_t>(w)];
      any |= words[w];
    }
    Span& span = rowSpans_[static_cast<size_t>(y)];
    span = Span{picture_.w, 0};
    if (any == 0) continue;
    const uint8_t* upper = indices + tap.first * indexPitch;
    const uint8_t* lower = indices + tap.second * indexPitch;
    const Blend& blend = blends_[static_cast<size_t>(rowBlend_[static_cast<size_t>(y)])];
    const auto rowWeight = static_cast<uint32_t>(tap.weight);
    uint32_t* to = destination + y * destinationPitch;
    ForEachRun(words, blocks, [&](int first, int last) {
      const int begin = blockColumns_[static_cast<size_t>(first)].first;
      const int end = blockColumns_[static_cast<size_t>(last - 1)].last;
      if (begin >= end) return;  // no column reads these blocks
      if (identityColumns_) {    // the window's own width: one source column a column
        for (int x = begin; x < end; ++x) to[x] = blend[(upper[x] & 15u) | (lower[x] & 15u) << 4];
        span.first = std::min(span.first, begin);
        span.last = std::max(span.last, end);
        return;
      }
      for (int x = begin; x < end; ++x) {
        const Tap& column = columns_[static_cast<size_t>(x)];
        if (column.weight == 0) {
          to[x] = blend[(upper[column.first] & 15u) | (lower[column.first] & 15u) << 4];
        } else {
          const auto weight = static_cast<uint32_t>(column.weight);
          const uint32_t above = MixPixels(colours_[upper[column.first] & 15u],
                                           colours_[upper[column.second] & 15u], weight);
          const uint32_t below = MixPixels(colours_[lower[column.first] & 15u],
                                           colours_[lower[column.second] & 15u], weight);
          to[x] = MixPixels(above, below, rowWeight);
        }
      }
      span.first = std::min(span.first, begin);
      span.last = std::max(span.last, end);
    });
  }

  // The rewritten rows in bands.
  for (int y = 0; y < picture_.h;) {
    if (rowSpans_[static_cast<size_t>(y)].last == 0) {
      ++y;
      continue;
    }
    Span band = rowSpans_[static_cast<size_t>(y)];
    int end = y + 1;
    while (end < picture_.h && end - y < kBandRows &&
           rowSpans_[static_cast<size_t>(end)].last != 0) {
      band.first = std::min(band.first, rowSpans_[static_cast<size_t>(end)].first);
      band.last = std::max(band.last, rowSpans_[static_cast<size_t>(end)].last);
      ++end;
    }
    rewritten.push_back({band.first, y, band.last - band.first, end - y});
    y = end;
  }
}

}  // namespace frontend
