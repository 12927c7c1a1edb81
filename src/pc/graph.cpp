#include "pc/graph.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/frontend.h"
#include "pc/mouse_driver.h"
#include "pc/plugged_front_end.h"
#include "pc/ports.h"
#include "pc/tracing.h"

namespace pc {

// clang-format off
const uint32_t kEgaPalette[16] = {
  0x000000,  //  0 black
  0x0000AA,  //  1 blue
  0x00AA00,  //  2 green
  0x00AAAA,  //  3 cyan
  0xAA0000,  //  4 red
  0xAA00AA,  //  5 magenta
  0xAA5500,  //  6 brown
  0xAAAAAA,  //  7 light grey
  0x555555,  //  8 dark grey
  0x5555FF,  //  9 light blue
  0x55FF55,  // 10 light green
  0x55FFFF,  // 11 light cyan
  0xFF5555,  // 12 light red
  0xFF55FF,  // 13 light magenta
  0xFFFF55,  // 14 yellow
  0xFFFFFF,  // 15 white
};
// clang-format on

namespace {

constexpr int kMaxColor = 15;
constexpr int kGrNoInitGraph = -1;

struct GraphState {
  bool active = false;
  int width = kMaxWidth;
  int height = 350;
  int activePage = 0;
  int color = kMaxColor;
  int bkColor = 0;
  int curX = 0;
  int curY = 0;
  int16_t result = kGrOk;
};

GraphState graph;
std::array<std::array<uint8_t, kMaxWidth * kMaxHeight>, kPageCount> pages{};
using PageMarks = std::array<uint64_t, kMaxHeight * kBlockWordsPerRow>;
std::array<PageMarks, kPageCount> marks{};
std::array<DrawRecord, kPageCount> records;

void ClearRecord(DrawRecord& record, uint8_t background) {
  record.calls.clear();
  record.text.clear();
  record.background = background;
  record.complete = true;
}

// The call into the active page's record.
void Record(DrawCall call, std::string_view text = {}) {
  DrawRecord& record = records[static_cast<size_t>(graph.activePage)];
  if (!record.complete) return;
  if (record.calls.size() == kMaxDrawCalls) {
    record.complete = false;
    return;
  }
  call.textAt = static_cast<uint32_t>(record.text.size());
  call.textLength = static_cast<uint32_t>(text.size());
  record.text.append(text);
  record.calls.push_back(call);
}

struct ScreenSize {
  int width;
  int height;
};

// The screen of each mode the built-in drivers offer.
ScreenSize ModeScreen(int16_t driver, int16_t mode) {
  if (driver == kVga && mode == kVgaHi) return {640, 480};
  if (mode == 0) return {640, 200};
  return {640, 350};
}

// Sets one pixel of the active page that is known to be on the screen.
inline void PlotOnScreen(uint8_t* page, uint64_t* pageMarks, int x, int y, uint8_t color) {
  const auto ux = static_cast<size_t>(x);
  const auto uy = static_cast<size_t>(y);
  page[uy * kMaxWidth + ux] = color;
  const size_t block = ux / kBlockPixels;
  pageMarks[uy * kBlockWordsPerRow + block / 64] |= uint64_t{1} << (block % 64);
}

// What the rasterizer draws on: a plane laid out as a page, its block marks
// and the screen's size it clips to. The active page as a rule; a front
// end's own plane when it draws a page's recorded calls again.
struct Surface {
  uint8_t* page;
  uint64_t* marks;
  int width;
  int height;
};

Surface ActiveSurface() {
  return {pages[graph.activePage].data(), marks[graph.activePage].data(), graph.width,
          graph.height};
}

inline void PlotOn(const Surface& s, int x, int y, int color) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;  // clipping to the screen
  PlotOnScreen(s.page, s.marks, x, y, static_cast<uint8_t>(color & kMaxColor));
}

void ClearAllPages() {
  for (auto& page : pages) page.fill(0);
  for (auto& pageMarks : marks) pageMarks.fill(0);
  for (auto& record : records) ClearRecord(record, 0);
}

void EnterMode(ScreenSize screen) {
  graph = GraphState{};
  graph.active = true;
  graph.width = screen.width;
  graph.height = screen.height;
  ClearAllPages();
  CrtSetStartAddress(0x0000);
  MouseDriverVideoModeChanged(screen.width, screen.height);
  CurrentFrontEnd().OnGraphicsOpen(screen.width, screen.height);
}

bool NotActive() {
  if (graph.active) return false;
  graph.result = kGrNoInitGraph;
  return true;
}

}  // namespace

void GraphModuleInit() {
  const MouseDriverChoice mouse = CurrentFrontEnd().StartGraphicsSystem();
  if (TraceSink* sink = CurrentFrontEnd().CallTraceSink()) SetTraceSink(sink);
  InstallChosenMouseDriver(mouse);
}

// The drivers are built into this library, so the driver path is not used.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path) {
  const int16_t driverIn = driver;
  const int16_t modeIn = mode;
  const AdapterInfo adapter = CurrentFrontEnd().Adapter();
  int16_t result = kGrOk;
  if (!adapter.present) {
    result = kGrNotDetected;
  } else if (driver == kDetect) {
    driver = adapter.detectedDriver;
    mode = adapter.detectedMode;
  } else if (driver == kEga && mode == kEgaHi && !adapter.egaModeWorks) {
    result = kGrInvalidMode;
  }
  if (result == kGrOk) {
    EnterMode(ModeScreen(driver, mode));
  } else {
    driver = result;
  }
  graph.result = result;
  if (Tracing())
    Trace("InitGraph %d %d \"%.*s\" %d %d", driverIn, modeIn, static_cast<int>(path.size()),
          path.data(), driver, mode);
}

int16_t GraphResult() {
  const int16_t result = graph.result;
  graph.result = kGrOk;
  if (Tracing()) Trace("GraphResult %d", result);
  return result;
}

void CloseGraph() {
  if (Tracing()) Trace("CloseGraph");
  if (!graph.active) return;
  CurrentFrontEnd().OnGraphicsClose(ViewScreen(CrtShownPage()));
  graph.active = false;
  MouseDriverVideoModeChanged(640, 200);  // back in text mode
}

void SetBkColor(int color) {
  if (Tracing()) Trace("SetBkColor %d", color);
  if (NotActive()) return;
  graph.bkColor = color & kMaxColor;
}

void ClearDevice() {
  if (Tracing()) Trace("ClearDevice");
  if (NotActive()) return;
  uint8_t* page = pages[graph.activePage].data();
  auto& pageMarks = marks[graph.activePage];
  ClearPlane(static_cast<uint8_t>(graph.bkColor), graph.width, graph.height, page,
             pageMarks.data());
  ClearRecord(records[static_cast<size_t>(graph.activePage)], static_cast<uint8_t>(graph.bkColor));
  graph.curX = 0;
  graph.curY = 0;
}

void SetColor(int color) {
  if (Tracing()) Trace("SetColor %d", color);
  if (NotActive()) return;
  graph.color = color;
}

// Bresenham's line through all eight octants, both end points included, as
// its textbook all-octant form draws it: with dx and dy its extents, the
// major axis the longer (x when they are equal), pixel i along the major axis
// lies at minor offset floor((2 * minor * i + major) / (2 * major)).
namespace {

// What every way of drawing a line starts from: the colour, the step along
// x and along y, and the extents along the major and the minor axis.
struct LineAxes {
  uint8_t color;
  int sx;
  int sy;
  int major;
  int minor;
};

template <bool kXMajor>
LineAxes AxesOf(uint8_t color, int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  return {color, x1 < x2 ? 1 : -1, y1 < y2 ? 1 : -1, kXMajor ? dx : dy, kXMajor ? dy : dx};
}

// A line that leaves the screen, pixel by pixel along its major axis (x
// steps on every pixel of a line at most 45 degrees steep, y on every pixel
// of a steeper one). Each pixel is clipped on its own, so the pixels kept are
// those of the whole line.
template <bool kXMajor>
void ClippedLine(const Surface& s, uint8_t lineColor, int x, int y, int x2, int y2) {
  uint8_t* page = s.page;
  uint64_t* pageMarks = s.marks;
  const auto [color, sx, sy, major, minor] = AxesOf<kXMajor>(lineColor, x, y, x2, y2);
  // err is the all-octant form's error term; the minor axis steps when
  // 2 * err <= major, as there.
  int err = major - minor;
  // Block marks gather in a register while they fall in one mark word.
  size_t markWord = 0;
  uint64_t markBits = 0;
  for (int i = 0;; ++i) {
    if (x >= 0 && y >= 0 && x < s.width && y < s.height) {
      const auto ux = static_cast<size_t>(x);
      const auto uy = static_cast<size_t>(y);
      page[uy * kMaxWidth + ux] = color;
      const size_t block = ux / kBlockPixels;
      const size_t word = uy * kBlockWordsPerRow + block / 64;
      if (word != markWord) {
        pageMarks[markWord] |= markBits;
        markWord = word;
        markBits = 0;
      }
      markBits |= uint64_t{1} << (block % 64);
    }
    if (i == major) break;
    const bool minorStep = 2 * err <= major;
    err += minorStep ? major - minor : -minor;
    if (kXMajor) {
      x += sx;
      y += minorStep ? sy : 0;
    } else {
      y += sy;
      x += minorStep ? sx : 0;
    }
  }
  pageMarks[markWord] |= markBits;
}

// Where a line's runs start along its major axis: the run at minor offset k
// starts at ceil(major * (2k - 1) / (2 * minor)) for k >= 1, and each next
// start comes from the last by a whole step and a carried remainder.
class RunStarts {
 public:
  RunStarts(int major, int minor)  // minor > 0
      : denominator_(2 * minor),
        whole_(major / minor),
        part_(2 * major % denominator_),
        next_((major + denominator_ - 1) / denominator_),
        residual_(next_ * denominator_ - major) {}

  int Next() const { return next_; }
  void Advance() {
    residual_ -= part_;
    const int borrow = residual_ >> 31;  // -1 when the remainder carries
    next_ += whole_ - borrow;
    residual_ += denominator_ & borrow;
  }

 private:
  int denominator_;
  int whole_;
  int part_;
  int next_;
  int residual_;  // next_ * denominator_ - major * (2k + 1), in [0, denominator_)
};

// Pixels lo..hi of one row, in whole 8-pixel blocks where the row allows it,
// and their block marks.
inline void FillRun(uint8_t* row, uint64_t* rowMarks, int lo, int hi, uint8_t color) {
  const int firstBlock = lo / kBlockPixels;
  const int lastBlock = hi / kBlockPixels;
  if constexpr (std::endian::native == std::endian::little && kBlockPixels == 8) {
    const uint64_t pattern = uint64_t{0x0101010101010101} * color;
    for (int block = firstBlock; block <= lastBlock; ++block) {
      const int base = block * kBlockPixels;
      const int from = std::max(lo, base) - base;
      const int to = std::min(hi, base + kBlockPixels - 1) - base;
      const uint64_t keep = (~uint64_t{0} >> (8 * (7 - to))) & (~uint64_t{0} << (8 * from));
      uint64_t bytes;
      std::memcpy(&bytes, row + base, sizeof bytes);
      bytes = (bytes & ~keep) | (pattern & keep);
      std::memcpy(row + base, &bytes, sizeof bytes);
    }
  } else {
    std::fill(row + lo, row + hi + 1, color);
  }
  MarkBlocks(rowMarks, firstBlock, lastBlock);
}

// A line wholly on the screen, pixel by pixel along its major axis. The
// marks go in once a run, when the minor axis steps.
template <bool kXMajor>
void WalkLine(const Surface& s, uint8_t lineColor, int x, int y, int x2, int y2) {
  const auto [color, sx, sy, major, minor] = AxesOf<kXMajor>(lineColor, x, y, x2, y2);
  uint8_t* pixel = s.page + static_cast<ptrdiff_t>(y) * kMaxWidth + x;
  uint64_t* rowMarks = s.marks + static_cast<ptrdiff_t>(y) * kBlockWordsPerRow;
  const ptrdiff_t rowStep = sy * kMaxWidth;
  const ptrdiff_t marksStep = sy * kBlockWordsPerRow;
  // twiceErr is twice the all-octant form's error term; the minor axis steps
  // when it is at most major, as there.
  int twiceErr = 2 * (major - minor);
  const int stepUp = 2 * (major - minor);
  const int stepDown = -2 * minor;
  if (kXMajor) {
    int runStart = x;
    for (int i = 0;; ++i) {
      *pixel = color;
      if (i == major) break;
      if (twiceErr <= major) {
        MarkBlocks(rowMarks, std::min(runStart, x) / kBlockPixels,
                   std::max(runStart, x) / kBlockPixels);
        twiceErr += stepUp;
        pixel += rowStep;
        rowMarks += marksStep;
        runStart = x + sx;
      } else {
        twiceErr += stepDown;
      }
      x += sx;
      pixel += sx;
    }
    MarkBlocks(rowMarks, std::min(runStart, x) / kBlockPixels,
               std::max(runStart, x) / kBlockPixels);
  } else {
    uint64_t* mark = rowMarks + x / kBlockPixels / 64;
    uint64_t bit = uint64_t{1} << (x / kBlockPixels % 64);
    for (int i = 0;; ++i) {
      *pixel = color;
      *mark |= bit;
      if (i == major) break;
      if (twiceErr <= major) {
        twiceErr += stepUp;
        x += sx;
        pixel += sx;
        rowMarks += marksStep;
        mark = rowMarks + x / kBlockPixels / 64;
        bit = uint64_t{1} << (x / kBlockPixels % 64);
      } else {
        twiceErr += stepDown;
        rowMarks += marksStep;
        mark += marksStep;
      }
      pixel += rowStep;
    }
  }
}

// From which run length on a line is cheaper drawn run by run: a run costs a
// branch that is mispredicted when the run lengths vary, a pixel little.
constexpr int kFlatRunLength = 8;
constexpr int kSteepRunLength = 3;

// A line wholly on the screen, run by run: the pixels at one minor offset are
// consecutive along the major axis, and a run costs little more than a pixel.
template <bool kXMajor>
void RunLine(const Surface& s, uint8_t lineColor, int x1, int y1, int x2, int y2) {
  uint8_t* page = s.page;
  uint64_t* pageMarks = s.marks;
  const auto [color, sx, sy, major, minor] = AxesOf<kXMajor>(lineColor, x1, y1, x2, y2);
  RunStarts starts(major, minor > 0 ? minor : 1);
  int start = 0;
  for (int k = 0; k <= minor; ++k) {
    const int end = k == minor ? major + 1 : starts.Next();
    starts.Advance();
    if (kXMajor) {
      const int y = y1 + sy * k;
      const int xa = x1 + sx * start;
      const int xb = x1 + sx * (end - 1);
      FillRun(page + static_cast<ptrdiff_t>(y) * kMaxWidth,
              pageMarks + static_cast<ptrdiff_t>(y) * kBlockWordsPerRow, std::min(xa, xb),
              std::max(xa, xb), color);
    } else {
      const int x = x1 + sx * k;
      const int y = y1 + sy * start;
      uint8_t* pixel = page + static_cast<ptrdiff_t>(y) * kMaxWidth + x;
      uint64_t* mark =
          pageMarks + static_cast<ptrdiff_t>(y) * kBlockWordsPerRow + x / kBlockPixels / 64;
      const uint64_t bit = uint64_t{1} << (x / kBlockPixels % 64);
      const ptrdiff_t pixelStep = sy * kMaxWidth;
      const ptrdiff_t markStep = sy * kBlockWordsPerRow;
      for (int i = start; i < end; ++i) {
        *pixel = color;
        *mark |= bit;
        pixel += pixelStep;
        mark += markStep;
      }
    }
    start = end;
  }
}

// A line on the surface, in the way that draws it fastest; the pixels are
// the same whichever way it is.
void LineOn(const Surface& s, uint8_t color, int x1, int y1, int x2, int y2) {
  const int left = std::min(x1, x2);
  const int right = std::max(x1, x2);
  const int top = std::min(y1, y2);
  const int bottom = std::max(y1, y2);
  // A line lies within the box of its end points.
  const bool onScreen = left >= 0 && top >= 0 && right < s.width && bottom < s.height;
  const bool xMajor = right - left >= bottom - top;
  const int major = xMajor ? right - left : bottom - top;
  const int minor = xMajor ? bottom - top : right - left;
  if (!onScreen) {
    xMajor ? ClippedLine<true>(s, color, x1, y1, x2, y2)
           : ClippedLine<false>(s, color, x1, y1, x2, y2);
  } else if (major >= (xMajor ? kFlatRunLength : kSteepRunLength) * minor) {
    xMajor ? RunLine<true>(s, color, x1, y1, x2, y2) : RunLine<false>(s, color, x1, y1, x2, y2);
  } else {
    xMajor ? WalkLine<true>(s, color, x1, y1, x2, y2) : WalkLine<false>(s, color, x1, y1, x2, y2);
  }
}

void TextOn(const Surface& s, int color, int x, int y, std::string_view text) {
  int left = x;
  for (const char ch : text) {
    const int code = static_cast<unsigned char>(ch);
    if (code >= kFontFirst && code <= kFontLast) {
      const uint8_t* glyph = kFont8x8[code - kFontFirst];
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
          if (glyph[row] & (0x80 >> col)) PlotOn(s, left + col, y + row, color);
        }
      }
    }
    left += 8;
  }
}

}  // namespace

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (Tracing()) Trace("Line %d %d %d %d", x1, y1, x2, y2);
  if (NotActive()) return;
  const int left = std::min(x1, x2);
  const int right = std::max(x1, x2);
  const int top = std::min(y1, y2);
  const int bottom = std::max(y1, y2);
  if (right < 0 || bottom < 0 || left >= graph.width || top >= graph.height) {
    return;  // wholly off the screen
  }
  const auto color = static_cast<uint8_t>(graph.color & kMaxColor);
  Record({DrawCall::kLine, color, x1, y1, x2, y2});
  LineOn(ActiveSurface(), color, x1, y1, x2, y2);
}

void PutPixel(int16_t x, int16_t y, int color) {
  if (Tracing()) Trace("PutPixel %d %d %d", x, y, color);
  if (NotActive()) return;
  Record({DrawCall::kPixel, static_cast<uint8_t>(color & kMaxColor), x, y, x, y});
  PlotOn(ActiveSurface(), x, y, color);
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  if (Tracing())
    Trace("OutTextXY %d %d \"%.*s\"", x, y, static_cast<int>(text.size()), text.data());
  if (NotActive()) return;
  Record({DrawCall::kText, static_cast<uint8_t>(graph.color & kMaxColor), x, y, x, y}, text);
  TextOn(ActiveSurface(), graph.color, x, y, text);
}

void ClearPlane(uint8_t background, int width, int height, uint8_t* pixels, uint64_t* blockMarks) {
  if (background == 0) {
    // The background colour 0, which is most clears: only marked blocks can
    // hold anything else.
    for (size_t word = 0; word < kMaxHeight * kBlockWordsPerRow; ++word) {
      for (uint64_t bits = blockMarks[word]; bits != 0; bits &= bits - 1) {
        const size_t row = word / kBlockWordsPerRow;
        const size_t block =
            (word % kBlockWordsPerRow) * 64 + static_cast<size_t>(std::countr_zero(bits));
        std::fill_n(pixels + row * kMaxWidth + block * kBlockPixels, kBlockPixels, uint8_t{0});
      }
      blockMarks[word] = 0;
    }
    return;
  }
  // Any other background: every pixel of the screen, and every block of it
  // marked, since none is 0 any more.
  const int blocks = (width + kBlockPixels - 1) / kBlockPixels;
  for (int y = 0; y < height; ++y) {
    std::fill_n(pixels + static_cast<size_t>(y) * kMaxWidth, width, background);
    MarkBlocks(blockMarks + static_cast<size_t>(y) * kBlockWordsPerRow, 0, blocks - 1);
  }
}

void DrawRecordedCalls(const DrawRecord& record, int width, int height, uint8_t* pixels,
                       uint64_t* blockMarks) {
  const Surface s{pixels, blockMarks, std::clamp(width, 0, kMaxWidth),
                  std::clamp(height, 0, kMaxHeight)};
  for (const DrawCall& call : record.calls) {
    const auto colour = static_cast<uint8_t>(call.color & kMaxColor);
    if (call.kind == DrawCall::kText) {
      TextOn(s, colour, call.x1, call.y1,
             std::string_view(record.text).substr(call.textAt, call.textLength));
    } else if (call.kind == DrawCall::kPixel) {
      PlotOn(s, call.x1, call.y1, colour);
    } else if (std::max(call.x1, call.x2) >= 0 && std::max(call.y1, call.y2) >= 0 &&
               std::min<int>(call.x1, call.x2) < s.width &&
               std::min<int>(call.y1, call.y2) < s.height) {
      LineOn(s, colour, call.x1, call.y1, call.x2, call.y2);
    }
  }
}

void SetActivePage(int page) {
  if (Tracing()) Trace("SetActivePage %d", page);
  if (NotActive() || page < 0 || page >= kPageCount) return;
  graph.activePage = page;
}

// Page 1 begins at display-memory offset 8000h.
void SetVisualPage(int page) {
  if (Tracing()) Trace("SetVisualPage %d", page);
  if (NotActive() || page < 0 || page >= kPageCount) return;
  CrtSetStartAddress(page == 0 ? 0x0000 : 0x8000);
}

bool GraphicsActive() {
  return graph.active;
}
int ScreenWidth() {
  return graph.width;
}
int ScreenHeight() {
  return graph.height;
}
int GetColor() {
  return graph.color;
}
int GetBkColor() {
  return graph.bkColor;
}
int ActivePage() {
  return graph.activePage;
}

uint8_t GetPagePixel(int page, int x, int y) {
  if (page < 0 || page >= kPageCount || x < 0 || y < 0 || x >= kMaxWidth || y >= kMaxHeight) {
    return 0;
  }
  return pages[page][static_cast<size_t>(y) * kMaxWidth + static_cast<size_t>(x)];
}

const uint8_t* PageData(int page) {
  return pages[page == 1 ? 1 : 0].data();
}
const uint64_t* PageBlockMarks(int page) {
  return marks[page == 1 ? 1 : 0].data();
}
const DrawRecord& PageDrawRecord(int page) {
  return records[page == 1 ? 1 : 0];
}

ScreenView ViewScreen(int shownPage) {
  const auto page = [](int number) {
    return PageView{PageData(number), PageBlockMarks(number), &PageDrawRecord(number)};
  };
  const int shown = shownPage == 1 ? 1 : 0;
  return ScreenView{graph.width, graph.height, shown, page(shown), page(1 - shown)};
}

bool DrawRecord::SameCall(size_t i, const DrawRecord& other) const {
  if (i >= calls.size() || i >= other.calls.size()) return false;
  const DrawCall& a = calls[i];
  const DrawCall& b = other.calls[i];
  return a.kind == b.kind && a.color == b.color && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 &&
         a.y2 == b.y2 &&
         std::string_view(text).substr(a.textAt, a.textLength) ==
             std::string_view(other.text).substr(b.textAt, b.textLength);
}

std::optional<size_t> DrawRecord::CallsUnlike(const DrawRecord& other) const {
  if (!complete || !other.complete || background != other.background) return std::nullopt;
  const size_t longer = std::max(calls.size(), other.calls.size());
  size_t unlike = 0;
  for (size_t i = 0; i < longer; ++i) unlike += SameCall(i, other) ? 0 : 1;
  return unlike;
}

PixelBox DrawRecord::Box(size_t i) const {
  const DrawCall& c = calls[i];
  if (c.kind == DrawCall::kText) {
    return {c.x1, c.y1, c.x1 + 8 * static_cast<int>(c.textLength) - 1, c.y1 + 7};
  }
  return {std::min<int>(c.x1, c.x2), std::min<int>(c.y1, c.y2), std::max<int>(c.x1, c.x2),
          std::max<int>(c.y1, c.y2)};
}

void ResetGraph() {
  graph = GraphState{};
  ClearAllPages();
}

}  // namespace pc
