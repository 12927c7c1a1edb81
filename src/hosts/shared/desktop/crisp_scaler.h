// The crisp 4:3 scale on the CPU, for windows whose renderer draws in
// software: the page pre-scaled by whole factors, nearest neighbour, then
// smoothly (bilinear, between texel centres, edges clamped) to the picture's
// size, as a GPU draws it through a pre-scaled target texture. The pre-scaled
// image is never made: each picture pixel reads the palette indices of two
// source columns of two source rows. Only the picture pixels that read a
// changed 8-pixel source block are recomputed, so a frame costs what changed
// in it. No SDL in here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/shared/picture/layout.h"

namespace frontend {

// What one picture pixel reads along one axis: source pixels `first` and
// `second`, the second weighted by `weight` / 256 (0 when both are one).
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;
  friend bool operator==(const Tap&, const Tap&) = default;
};

// The taps of `picture` pixels along an axis of `source` pixels pre-scaled by
// `factor`. Every factor pixels of the pre-scaled image are one source pixel,
// so the smooth pass blends two source pixels only where it straddles their
// border: that is what keeps the picture crisp.
std::vector<Tap> AxisTaps(int source, int factor, int picture);

// Two 32-bit pixels mixed byte by byte, q weighted by weight / 256 (0..256),
// rounded. Bytes stay bytes, so any pixel format of four 8-bit channels mixes
// alike.
inline uint32_t MixPixels(uint32_t p, uint32_t q, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t evenBytes =
      ((p & 0x00FF00FFu) * keep + (q & 0x00FF00FFu) * weight + 0x00800080u) >> 8;
  const uint32_t oddBytes =
      ((p >> 8) & 0x00FF00FFu) * keep + ((q >> 8) & 0x00FF00FFu) * weight + 0x00800080u;
  return (evenBytes & 0x00FF00FFu) | (oddBytes & 0xFF00FF00u);
}

class CrispScaler {
 public:
  // Pages of `source` pixels into a picture of `picture` pixels, pre-scaled
  // by `factor` (PreScale), in the given colours for palette indices 0..15.
  // Forgets everything scaled before.
  void Configure(Size source, Size picture, Size factor, const std::array<uint32_t, 16>& colours);

  // Brings the picture up to date: recomputes the pixels that read a changed
  // block of the page whose palette indices are `indices` (`indexPitch`
  // bytes a row; changedBlocks in the layout of the graphics pages' block
  // marks, or null for all, which the first Scale after Configure must be).
  // `destination` is the picture's top left pixel, `destinationPitch` pixels
  // a row. Appends the picture-relative rectangles rewritten to `rewritten`:
  // bands of at most kBandRows rows, each as wide as the widest change in it.
  void Scale(const uint8_t* indices, ptrdiff_t indexPitch, const uint64_t* changedBlocks,
             uint32_t* destination, ptrdiff_t destinationPitch, std::vector<Rect>& rewritten);

  static constexpr int kBandRows = 64;

 private:
  struct Span {
    int first = 0;  // picture columns first..last - 1
    int last = 0;
  };
  using Blend = std::array<uint32_t, 256>;  // by upper index | lower index << 4

  Size source_;
  Size picture_;
  std::array<uint32_t, 16> colours_{};
  std::vector<Tap> columns_;
  bool identityColumns_ = false;  // each picture column reads the source column it is
  std::vector<Tap> rows_;
  std::vector<Span> blockColumns_;   // the picture columns that read each source block
  std::vector<Blend> blends_;        // two colours mixed, one table per row weight in use
  std::vector<int> rowBlend_;        // each picture row's table
  std::vector<uint64_t> allBlocks_;  // every block marked, for a whole pass
  std::vector<Span> rowSpans_;       // per picture row, what this pass rewrote
};

}  // namespace frontend
