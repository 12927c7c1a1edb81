/*
 * Copies a display page into a Picture of palette indices, expands it to RGB and writes it as a
 * PNG. CommitPng joins this to an OutputFile: the encoder writes to the file's stream, and only a
 * complete picture is committed.
 */
#include "frontend/common/picture.h"

#include <png.h>

#include <cstring>

#include "frontend/common/message_text.h"
#include "frontend/common/output_file.h"
#include "pc/graph.h"

namespace frontend {

Picture CapturePage(int page) {
  Picture picture;
  picture.width = pc::ScreenWidth();
  picture.height = pc::ScreenHeight();
  picture.indices.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  const uint8_t* rows = pc::PageData(page);
  const auto width = static_cast<size_t>(picture.width);
  for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y) {
    // Source rows lie kMaxWidth bytes apart, the picture's rows only `width`, so each row is
    // copied by itself.
    std::memcpy(picture.indices.data() + y * width, rows + y * pc::kMaxWidth, width);
  }
  return picture;
}

std::vector<uint8_t> ToRgb(const Picture& picture, const uint32_t (&palette)[16]) {
  std::vector<uint8_t> rgb;
  rgb.reserve(picture.indices.size() * 3);
  for (const uint8_t index : picture.indices) {
    // The mask keeps the index within the 16 entries. A colour 0xAA5500 becomes the bytes AA, 55,
    // 00.
    const uint32_t colour = palette[index & 0x0F];
    rgb.push_back(static_cast<uint8_t>(colour >> 16));
    rgb.push_back(static_cast<uint8_t>(colour >> 8));
    rgb.push_back(static_cast<uint8_t>(colour));
  }
  return rgb;
}

// libpng's simplified interface reports errors through its return value, so
// no longjmp crosses this C++ code.
bool WritePng(std::FILE* out, const Picture& picture, const uint32_t (&palette)[16],
              std::string& error) {
  // libpng is told only the dimensions and would read past a buffer too short for them.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.indices.size() !=
          static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    error = "no picture to write";
    return false;
  }
  const std::vector<uint8_t> rgb = ToRgb(picture, palette);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // The zero stride means tightly packed rows, as ToRgb makes them.
  const int written = png_image_write_to_stdio(&image, out, 0, rgb.data(), 0, nullptr);
  if (written == 0 || PNG_IMAGE_FAILED(image)) {
    error = std::string("PNG encoding failed: ") + image.message;
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  return true;
}

// On an encoding error the file is abandoned, so its temporary is removed; Path() still names the
// target for the message.
bool CommitPng(OutputFile& file, const Picture& picture, const uint32_t (&palette)[16],
               std::string& error) {
  if (!WritePng(file.Stream(), picture, palette, error)) {
    file.Abandon();
    error = "cannot write " + Printable(file.Path()) + ": " + error;
    return false;
  }
  return file.Commit(error);
}

}  // namespace frontend
