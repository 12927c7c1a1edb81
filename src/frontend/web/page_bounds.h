// The part of a page that a look at its changes found changed, as one
// rectangle: what the page hands to its canvas in one piece.
#pragma once

#include <cstdint>

namespace web_front {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The smallest rectangle around every marked block of a width x height page
// (blocks in the layout of pc::PageBlockMarks); empty when none is marked.
PixelRect ChangedBounds(const uint64_t* blocks, int width, int height);

}  // namespace web_front
