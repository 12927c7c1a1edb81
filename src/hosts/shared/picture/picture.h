// A picture of one video page, and writing it as a PNG (not in the browser
// page).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/screen.h"

namespace frontend {

class OutputFile;

// Palette indices, row-major, width bytes a row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;
};

// The pixels of the page on display, as they are now.
Picture CapturePage(const pc::ScreenView& screen);

// Three bytes a pixel, through a palette of 16 0xRRGGBB entries; an index is
// taken modulo 16, as the 4-bit display would.
std::vector<uint8_t> ToRgb(const Picture& picture, const uint32_t (&palette)[16]);

// An 8-bit RGB PNG of the picture in the palette, written to `out`. On failure
// `error` says why, in one line; the stream's own errors show at its close.
bool WritePng(std::FILE* out, const Picture& picture, const uint32_t (&palette)[16],
              std::string& error);
// WritePng's encoding of a picture it found complete, one per build: libpng's,
// or on Windows the system's imaging component.
bool EncodePng(std::FILE* out, const Picture& picture, const uint32_t (&palette)[16],
               std::string& error);

// WritePng into an open output file, which is then put in place. On failure
// the file is abandoned and `error` says why: "cannot write PATH: ...".
bool CommitPng(OutputFile& file, const Picture& picture, const uint32_t (&palette)[16],
               std::string& error);

}  // namespace frontend
