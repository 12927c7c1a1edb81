// A BGI-style graphics library on two in-memory pages of one byte a pixel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Driver and mode codes, and the error codes InitGraph and GraphResult give.
enum GraphDriver : int16_t { kDetect = 0, kEga = 3, kEga64 = 4, kVga = 9 };
enum GraphMode : int16_t { kEgaHi = 1, kVgaHi = 2 };
enum GraphError : int16_t {
  kGrOk = 0,
  kGrNotDetected = -2,
  kGrInvalidMode = -10,
};

constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 480;
constexpr int kPageCount = 2;

void GraphModuleInit();  // the library's start-up, before the program's

void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
int16_t GraphResult();
void CloseGraph();
void SetBkColor(int color);
void ClearDevice();
void SetColor(int color);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PutPixel(int16_t x, int16_t y, int color);
void OutTextXY(int16_t x, int16_t y, std::string_view text);
void SetActivePage(int page);
void SetVisualPage(int page);

// Reading back, for the front ends and for tests; never traced.
bool GraphicsActive();
int ScreenWidth();
int ScreenHeight();
int GetColor();
int GetBkColor();
int ActivePage();
uint8_t GetPagePixel(int page, int x, int y);
// Row-major, kMaxWidth bytes a row (the first ScreenWidth() of them on the
// screen): the page's palette indices.
const uint8_t* PageData(int page);

// Which 8-pixel blocks of a page may hold non-zero pixels: one bit a block,
// bit b of word w of a row covering pixels 8 * (64 * w + b) to that + 7.
// Every non-zero pixel lies in a marked block, so clearing and converting a
// page only needs to visit the marked ones.
constexpr int kBlockPixels = 8;
constexpr int kBlockWordsPerRow = kMaxWidth / kBlockPixels / 64 + 1;
const uint64_t* PageBlockMarks(int page);  // kMaxHeight * kBlockWordsPerRow words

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
const DrawRecord& PageDrawRecord(int page);

// Draws the calls of `record` in its order on a plane of a front end's own,
// laid out as a page (kMaxWidth bytes a row, block marks as a page's),
// clipped to width x height, pixel for pixel as the graphics library drew
// them on its page. Nothing is cleared first: the plane holds what was there
// and the calls drawn over it.
void DrawRecordedCalls(const DrawRecord& record, int width, int height, uint8_t* pixels,
                       uint64_t* blockMarks);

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
ScreenView ViewScreen(int shownPage);

// The default EGA palette: index 0..15 to 0xRRGGBB.
extern const uint32_t kEgaPalette[16];

// The 8x8 font: one byte a row, bit 7 the leftmost pixel; characters 32..126.
constexpr int kFontFirst = 32;
constexpr int kFontLast = 126;
extern const uint8_t kFont8x8[kFontLast - kFontFirst + 1][8];

void ResetGraph();

}  // namespace pc
