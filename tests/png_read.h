// Reading a PNG back for the tests: the header as written, the pixels as RGB.
#pragma once

#include <png.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct PngFile {
  std::string error;
  uint32_t width = 0;
  uint32_t height = 0;
  int bitDepth = 0;
  int colourType = 0;
  std::vector<uint8_t> rgb;
};

inline PngFile ReadPng(const std::string& path) {
  PngFile png;
  std::ifstream in(path, std::ios::binary);
  unsigned char header[26] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
    png.error = "too short for a PNG header";
    return png;
  }
  // Signature (8), IHDR length and type (8), then width, height, depth, type.
  auto word = [&](int at) {
    return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) |
           (uint32_t{header[at + 2]} << 8) | header[at + 3];
  };
  png.width = word(16);
  png.height = word(20);
  png.bitDepth = header[24];
  png.colourType = header[25];

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    png.error = image.message;
    return png;
  }
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) == 0) {
    png.error = image.message;
  }
  png_image_free(&image);
  return png;
}
