#include <png.h>

#include "hosts/shared/options/message_text.h"
#include "hosts/shared/picture/picture.h"

namespace frontend {

// libpng's simplified interface reports errors through its return value, so
// no longjmp crosses this C++ code.
bool EncodePng(std::FILE* out, const Picture& picture, const uint32_t (&palette)[16],
               std::string& error) {
  const std::vector<uint8_t> rgb = ToRgb(picture, palette);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  const int written = png_image_write_to_stdio(&image, out, 0, rgb.data(), 0, nullptr);
  if (written == 0 || PNG_IMAGE_FAILED(image)) {
    error = std::string("PNG encoding failed: ") + image.message;
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  return true;
}

}  // namespace frontend
