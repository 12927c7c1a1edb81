/*
 * Scales pages on the CPU with one CrispScaler: Configure settles the place, the colours and the
 * target, and Scale then writes to that target, the host's image or own_, and refills rewritten_.
 */
#include "hosts/frontends/sdl/cpu_picture.h"

namespace sdl_front {

bool ByteChannels(unsigned long red, unsigned long green, unsigned long blue) {
  const auto byteMask = [](unsigned long mask) {
    // A 10-bit channel such as 0x3FF00000 fails, and so does a mask of zero.
    return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u;
  };
  return byteMask(red) && byteMask(green) && byteMask(blue);
}

void CpuPicture::Configure(Size page, Rect area, const std::optional<Colours>& hostColours) {
  area_ = area;
  direct_ = hostColours.has_value();
  own_.assign(direct_ ? 0 : static_cast<size_t>(area.w) * static_cast<size_t>(area.h), 0);
  const Colours colours = direct_ ? *hostColours : frontend::PaletteInFormat([](frontend::Rgb c) {
    return 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
  });
  scaler_.Configure(page, {area.w, area.h}, frontend::PreScale(page, area, 0), colours);
}

void CpuPicture::Scale(const pc::PageView& page, const uint64_t* changedBlocks, uint32_t* image,
                       ptrdiff_t pitch) {
  rewritten_.clear();
  if (direct_) {
    // The pitch counts pixels, not bytes: an area at (10, 2) with a pitch of 640 starts 2 * 640 +
    // 10 = 1290 pixels in.
    scaler_.Scale(page.pixels, pc::kMaxWidth, changedBlocks, image + area_.y * pitch + area_.x,
                  pitch, rewritten_);
  } else {
    scaler_.Scale(page.pixels, pc::kMaxWidth, changedBlocks, own_.data(), area_.w, rewritten_);
  }
}

}  // namespace sdl_front
