// The picture scaled on the CPU, for the window-surface presenter, which
// sends it on itself: where the page changed, either straight into the
// host's image, whose pixels are four 8-bit channels in the host's own order,
// or into a picture of its own in ARGB8888 that the presenter converts where
// it was rewritten.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/shared/desktop/crisp_scaler.h"
#include "hosts/shared/picture/layout.h"
#include "hosts/shared/picture/palette.h"
#include "pc/screen.h"

namespace sdl_front {

using frontend::Rect;
using frontend::Size;

// Channel masks that are each one whole byte: what the scaler blends.
bool ByteChannels(unsigned long red, unsigned long green, unsigned long blue);

class CpuPicture {
 public:
  using Colours = std::array<uint32_t, frontend::kPaletteColours>;

  // Pages of `page` pixels into the picture at `area` of the output: in
  // `hostColours` straight into the host's image, or without them into a
  // picture of its own. Forgets everything scaled before.
  void Configure(Size page, Rect area, const std::optional<Colours>& hostColours);

  // Brings the picture up to date with `page` where changedBlocks says (all
  // of it with null, which the first Scale after Configure must be). Straight
  // into the host's image, its top left pixel at `image` and `pitch` pixels a
  // row; else into its own, and image is not looked at.
  void Scale(const pc::PageView& page, const uint64_t* changedBlocks, uint32_t* image,
             ptrdiff_t pitch);
  // The rectangles the last Scale rewrote, relative to the picture.
  const std::vector<Rect>& Rewritten() const { return rewritten_; }

  Rect Area() const { return area_; }
  bool Direct() const { return direct_; }
  // The picture of its own, Area().w pixels a row; empty where direct.
  const uint32_t* Own() const { return own_.data(); }

 private:
  Rect area_;
  bool direct_ = false;
  std::vector<uint32_t> own_;
  frontend::CrispScaler scaler_;
  std::vector<Rect> rewritten_;
};

}  // namespace sdl_front
