// Reading an animated GIF back for the tests with giflib: its colour table,
// each image's delay, and the picture on show after each image.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

// Loads a whole GIF through giflib and replays its images for checking. ReadGif copies out the
// screen size, global colours and loop mark, then paints the images in file order onto one canvas
// and keeps a copy after each. Failures are told through the error string, which stays empty on
// success, so callers check it first.
struct GifFile {
  std::string error;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> colours;  // the global table, 0xRRGGBB
  bool loops = false;             // a looping application block is there
  std::vector<int> delaysCs;
  std::vector<std::vector<uint8_t>> shown;  // colour indices after each image, row-major
};

inline GifFile ReadGif(const std::string& path) {
  GifFile file;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    file.error = GifErrorString(code);
    return file;
  }
  if (DGifSlurp(gif) == GIF_ERROR) {
    file.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, nullptr);
    return file;
  }
  file.width = gif->SWidth;
  file.height = gif->SHeight;
  if (gif->SColorMap != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType c = gif->SColorMap->Colors[i];
      // Red 0x12, green 0x34 and blue 0x56 give 0x123456.
      file.colours.push_back(uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
    }
  }
  // DGifSlurp files the blocks before an image with that image.
  const auto findLoop = [&](const ExtensionBlock* blocks, int count) {
    for (int i = 0; i < count; ++i) {
      if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(blocks[i].Bytes), 11) == "NETSCAPE2.0") {
        file.loops = true;
      }
    }
  };
  // Blocks after the last image belong to no image and hang on the file itself, so they need a
  // search of their own.
  findLoop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  for (int i = 0; i < gif->ImageCount; ++i) {
    findLoop(gif->SavedImages[i].ExtensionBlocks, gif->SavedImages[i].ExtensionBlockCount);
  }
  // Starts as index 0 everywhere and is not cleared between images: a smaller image leaves the
  // earlier pixels around it.
  std::vector<uint8_t> canvas(static_cast<size_t>(file.width) * static_cast<size_t>(file.height));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    // An image without a graphics control block records a delay of 0.
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    file.delaysCs.push_back(control.DelayTime);
    const GifImageDesc& d = image.ImageDesc;
    // Has to precede the painting, whose canvas index is unchecked. On a screen 10 wide, Left 8
    // with Width 3 reaches 11 and is refused.
    if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > file.width ||
        d.Top + d.Height > file.height) {
      file.error = "image " + std::to_string(i) + " lies outside the screen";
      break;
    }
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        canvas[static_cast<size_t>(d.Top + y) * static_cast<size_t>(file.width) +
               static_cast<size_t>(d.Left + x)] =
            image.RasterBits[static_cast<size_t>(y) * static_cast<size_t>(d.Width) +
                             static_cast<size_t>(x)];
      }
    }
    file.shown.push_back(canvas);
  }
  DGifCloseFile(gif, nullptr);
  return file;
}
