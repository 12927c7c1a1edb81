// What a host may read of the PC's screen: the modes and their sizes, the
// pages' pixels with their block marks and draw records as a ScreenView
// hands them over, a record drawn again on a plane of the host's own, and
// the palette. The graphics library that draws the pages (pc/graph.h) is the
// program's, not the host's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc {

// The graphics drivers and modes, as InitGraph takes them and an adapter
// reports them (pc::AdapterInfo).
enum GraphDriver : int16_t { kDetect = 0, kEga = 3, kEga64 = 4, kVga = 9 };
enum GraphMode : int16_t { kEgaHi = 1, kVgaHi = 2 };

// The largest mode's size, and the pages the library draws on.
constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 480;
constexpr int kPageCount = 2;

// Which 8-pixel blocks of a page may hold non-zero pixels: one bit a block,
// bit b of word w of a row covering pixels 8 * (64 * w + b) to that + 7.
// Every non-zero pixel lies in a marked block, so clearing and converting a
// page only needs to visit the marked ones. A page's marks are kMaxHeight
// rows of kBlockWordsPerRow words.
constexpr int kBlockPixels = 8;
constexpr int kBlockWordsPerRow = kMaxWidth / kBlockPixels / 64 + 1;

// Marks blocks first..last of one row of marks laid out so.
inline void MarkBlocks(uint64_t* rowMarks, int first, int last) {
  if (first == last) {  // most runs of most lines
    rowMarks[first / 64] |= uint64_t{1} << (first % 64);
    return;
  }
  for (int word = first / 64; word <= last / 64; ++word) {
    const int from = std::max(first, 64 * word) - 64 * word;
    const int to = std::min(last, 64 * word + 63) - 64 * word;
    rowMarks[word] |= (~uint64_t{0} >> (63 - to)) & (~uint64_t{0} << from);
  }
}

// What was drawn on a page since it was last cleared whole, call by call, so
// that a front end can tell what changed between two pictures without
// comparing their pixels: two pages whose records are equal hold the same
// pixels, and where the records differ, the pixels can differ only inside
// the boxes of the calls in which they do (the calls at the same place in
// both, or beyond the shorter). A record that outgrew kMaxDrawCalls is
// incomplete: it says nothing.
struct DrawCall {
  enum Kind : uint8_t { kLine, kPixel, kText };
  Kind kind = kLine;
  uint8_t color = 0;
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;  // a line's other end
  int16_t y2 = 0;
  uint32_t textAt = 0;  // a text's characters in DrawRecord::text
  uint32_t textLength = 0;
};
struct PixelBox {
  int left = 0;  // inclusive, and may lie off the screen
  int top = 0;
  int right = 0;
  int bottom = 0;
};
struct DrawRecord {
  std::vector<DrawCall> calls;
  std::string text;
  uint8_t background = 0;  // the colour the page was cleared to
  bool complete = true;

  bool SameCall(size_t i, const DrawRecord& other) const;
  // How many calls differ from `other`'s; nothing when the two records cannot
  // tell (one is incomplete, or the pages were cleared to different colours).
  std::optional<size_t> CallsUnlike(const DrawRecord& other) const;
  PixelBox Box(size_t i) const;
};
constexpr size_t kMaxDrawCalls = 4096;

// One page as a front end reads it, never writes it: its pixels, its block
// marks and its draw record, as above.
struct PageView {
  const uint8_t* pixels = nullptr;  // kMaxWidth bytes a row
  const uint64_t* blockMarks = nullptr;
  const DrawRecord* drawRecord = nullptr;
};
// The display as the CRT controller shows it: the mode's size, the page on
// display and the other page. The pages stay where they are for the whole
// run, so a view may be kept; the program draws on the other page between
// retraces, and what it held at an earlier retrace still holds where its
// record is unchanged since then.
struct ScreenView {
  int width = 0;
  int height = 0;
  int shownPage = 0;
  PageView shown;
  PageView other;
};

// Clears a plane laid out as a page (kMaxWidth bytes a row, block marks as
// a page's) to `background`, as the graphics library clears its pages: for
// 0 only the blocks marked, for any other colour every pixel of width x
// height, with every block of it marked.
void ClearPlane(uint8_t background, int width, int height, uint8_t* pixels, uint64_t* blockMarks);

// Draws the calls of `record` in its order on a plane of a front end's own,
// laid out as a page (kMaxWidth bytes a row, block marks as a page's),
// clipped to width x height, pixel for pixel as the graphics library drew
// them on its page: so a host takes one eye's image of the stereo pair from
// that eye's calls alone. Nothing is cleared first: the plane holds what was
// there and the calls drawn over it.
void DrawRecordedCalls(const DrawRecord& record, int width, int height, uint8_t* pixels,
                       uint64_t* blockMarks);

// The default EGA palette: index 0..15 to 0xRRGGBB.
extern const uint32_t kEgaPalette[16];

}  // namespace pc
