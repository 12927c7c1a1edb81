/*
 * Copies the page on display into a picture of its own, and expands such a picture to three bytes
 * a pixel.
 */
#include "hosts/shared/picture/picture.h"

#include <cstring>

namespace frontend {

Picture CapturePage(const pc::ScreenView& screen) {
  Picture picture;
  picture.width = screen.width;
  picture.height = screen.height;
  picture.indices.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  const uint8_t* rows = screen.shown.pixels;
  const auto width = static_cast<size_t>(picture.width);
  for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y) {
    // Source rows lie kMaxWidth bytes apart however narrow the screen is; the copy packs them
    // width apart.
    std::memcpy(picture.indices.data() + y * width, rows + y * pc::kMaxWidth, width);
  }
  return picture;
}

std::vector<uint8_t> ToRgb(const Picture& picture, const uint32_t (&palette)[16]) {
  std::vector<uint8_t> rgb;
  rgb.reserve(picture.indices.size() * 3);
  for (const uint8_t index : picture.indices) {
    // The mask keeps the lookup inside the table: 0x1F reads entry 15.
    const uint32_t colour = palette[index & 0x0F];
    rgb.push_back(static_cast<uint8_t>(colour >> 16));
    rgb.push_back(static_cast<uint8_t>(colour >> 8));
    rgb.push_back(static_cast<uint8_t>(colour));
  }
  return rgb;
}

}  // namespace frontend
