// A BGI-style graphics library on two in-memory pages of one byte a pixel.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/screen.h"

namespace pc {

// The error codes InitGraph and GraphResult give.
enum GraphError : int16_t {
  kGrOk = 0,
  kGrNotDetected = -2,
  kGrInvalidMode = -10,
};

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

// Reading back, for tests; never traced.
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
const uint64_t* PageBlockMarks(int page);  // laid out as screen.h says
const DrawRecord& PageDrawRecord(int page);

// The screen with `shownPage` on display, as the CRT controller hands it to
// the front end.
ScreenView ViewScreen(int shownPage);

// The 8x8 font: one byte a row, bit 7 the leftmost pixel; characters 32..126.
constexpr int kFontFirst = 32;
constexpr int kFontLast = 126;
extern const uint8_t kFont8x8[kFontLast - kFontFirst + 1][8];

void ResetGraph();

}  // namespace pc
