// What one frame costs, its pieces, and what it is compared with: filling the
// 640x350 32-bit frame once (the bytes that must reach a window every frame
// whatever else happens), and the plain clear and convert of a byte page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/shared/desktop/crisp_scaler.h"
#include "hosts/shared/picture/layout.h"
#include "hosts/shared/picture/page_converter.h"
#include "hosts/shared/picture/stereo_view.h"
#include "pc/frontend.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "program/app/main_procedure.h"
#include "program/app/scene.h"
#include "program/display/display.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 350;

// No console, no waiting: the retrace comes as soon as it is polled.
class BenchFrontEnd : public pc::FrontEnd {
 public:
  void ConsoleWrite(std::string_view) override {}
  bool ConsoleReadLine(std::string&) override { return false; }
  bool KeyPending() override { return false; }
  pc::MouseDriverChoice StartGraphicsSystem() override { return {}; }
  pc::AdapterInfo Adapter() override { return {}; }
  void OnGraphicsOpen(int, int) override {}
  void OnGraphicsClose(const pc::ScreenView&) override {}
  void OnVerticalRetrace(const pc::ScreenView&) override {}
  pc::MouseSample SampleMouse() override { return {}; }
};

BenchFrontEnd frontEnd;

// The machine in the two-page mode with the scene set up, as after start-up.
void StartScene() {
  pc::ResetMachine(&frontEnd);
  pc::GraphModuleInit();
  ResetDisplayState();
  ResetMainState();
  InitEgaMode();
  InitPageFlip();
  SetupScene();
}

// Angles as a moving mouse and a held left button give them.
void SteerFrame(int64_t frame) {
  Angle[0] = 5.0 * static_cast<double>(frame);
  Angle[1] = static_cast<double>(frame % 640);
  Angle[2] = static_cast<double>(frame % 350 - 180);
  Angle[3] = static_cast<double>((frame / 7) % 640);
}

// The program's frame: clear, the page text, the scene, the flip.
void DrawFrame(int64_t frame) {
  pc::ClearDevice();
  PageText = std::to_string(ShownPage);
  pc::OutTextXY(0, 0, PageText);
  SteerFrame(frame);
  DrawScene();
  FlipPage();
}

void OneFrame(frontend::PageConverter& converter, int64_t frame) {
  DrawFrame(frame);
  benchmark::DoNotOptimize(converter.Convert(pc::ViewScreen(ShownPage)));
}

std::vector<uint32_t> floorFrame(static_cast<size_t>(kWidth) * kHeight);

// The fastest way to put 896 KB in place: one memset.
void FillFloorFrame(uint32_t value) {
  std::memset(floorFrame.data(), static_cast<int>(value & 0xFF), floorFrame.size() * 4);
  benchmark::DoNotOptimize(floorFrame.data());
  benchmark::ClobberMemory();
}

void BM_Floor_FillFrame(benchmark::State& state) {
  uint32_t value = 0;
  for (auto _ : state) FillFloorFrame(++value);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_Floor_FillFrame);

// The plain way: clear a byte page, convert every pixel through the palette.
// It touches the same bytes a frame does, in the same caches, so the frame's
// cost against it holds from machine to machine where a bare fill's does not.
struct PlainFrame {
  std::vector<uint8_t> page = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight);
  std::vector<uint32_t> frame = std::vector<uint32_t>(page.size());
  uint8_t colour = 0;

  void ClearAndConvert() {
    std::fill(page.begin(), page.end(), uint8_t{0});
    page[static_cast<size_t>(colour) * 97] = colour;
    ++colour;
    for (size_t i = 0; i < page.size(); ++i) frame[i] = pc::kEgaPalette[page[i] & 15];
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
};

void BM_PlainClearAndConvert(benchmark::State& state) {
  PlainFrame plain;
  for (auto _ : state) plain.ClearAndConvert();
}
BENCHMARK(BM_PlainClearAndConvert);

// The yardstick at its fastest: the best of 40 batches of 10. On a shared
// machine the memory's speed drifts; the fastest batch is the yardstick's own
// cost, so the ratio errs on the frame's side.
double YardstickSeconds() {
  constexpr int kBatches = 40;
  constexpr int kRuns = 10;
  PlainFrame plain;
  double best = 1.0;
  for (int batch = 0; batch < kBatches; ++batch) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) plain.ClearAndConvert();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / kRuns);
  }
  return best;
}

// The frame against the plain clear and convert of the same run
// (frame_per_yardstick): a figure to watch, with no goal of its own.
void BM_Frame(benchmark::State& state) {
  StartScene();
  frontend::PageConverter converter;
  int64_t frame = 0;
  const double yardstickBefore = YardstickSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) OneFrame(converter, ++frame);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double frameSeconds = took.count() / static_cast<double>(state.iterations());
  state.counters["frame_per_yardstick"] =
      frameSeconds / std::min(yardstickBefore, YardstickSeconds());
}
BENCHMARK(BM_Frame);

void BM_DrawScene(benchmark::State& state) {
  StartScene();
  int64_t frame = 0;
  for (auto _ : state) {
    SteerFrame(++frame);
    DrawScene();
    if (frame % 64 == 0) pc::ClearDevice();
  }
}
BENCHMARK(BM_DrawScene);

void BM_ConvertShownPage(benchmark::State& state) {
  StartScene();
  frontend::PageConverter converter;
  int64_t frame = 0;
  for (int i = 0; i < 2; ++i) OneFrame(converter, ++frame);
  // Alternate between the two drawn pages, as the display does.
  int page = ShownPage;
  for (auto _ : state) {
    benchmark::DoNotOptimize(converter.Convert(pc::ViewScreen(page)));
    page = 1 - page;
  }
}
BENCHMARK(BM_ConvertShownPage);

// Lines of one length in every direction, 37 of them around the circle, so
// the slopes and octants mix as in the scene; the counter is per pixel.
void BM_Line(benchmark::State& state) {
  StartScene();
  const auto length = static_cast<double>(state.range(0));
  constexpr int kDirections = 37;
  struct Segment {
    int16_t x1, y1, x2, y2;
    int pixels;
  };
  std::vector<Segment> segments;
  for (int i = 0; i < kDirections; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / kDirections;
    const auto x1 = static_cast<int16_t>(320 - i % 5);
    const auto y1 = static_cast<int16_t>(175 + i % 3);
    const auto x2 = static_cast<int16_t>(x1 + std::lround(length * std::cos(a)));
    const auto y2 = static_cast<int16_t>(y1 + std::lround(length * std::sin(a)));
    segments.push_back({x1, y1, x2, y2, std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1});
  }
  size_t next = 0;
  int64_t pixels = 0;
  for (auto _ : state) {
    const Segment& s = segments[next];
    pc::Line(s.x1, s.y1, s.x2, s.y2);
    pixels += s.pixels;
    next = next + 1 == segments.size() ? 0 : next + 1;
  }
  state.counters["ns_per_pixel"] = benchmark::Counter(
      static_cast<double>(pixels), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Line)->Arg(5)->Arg(40)->Arg(160);

// The program's frame and what the window front end does with it where the
// renderer draws in software, without SDL: the changed blocks of the shown
// page, scaled crisply into a 4:3 picture of the given width. The counter is
// the picture pixels sent a frame.
void BM_SurfaceFrame(benchmark::State& state) {
  StartScene();
  const frontend::Size page{kWidth, kHeight};
  const auto width = static_cast<int>(state.range(0));
  const frontend::Rect picture{0, 0, width, width * 3 / 4};
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = pc::kEgaPalette[i];
  frontend::CrispScaler scaler;
  scaler.Configure(page, {picture.w, picture.h}, frontend::PreScale(page, picture, 0), colours);
  std::vector<uint32_t> surface(static_cast<size_t>(picture.w) * static_cast<size_t>(picture.h));
  frontend::PageChanges changes(true);  // as the window's CPU presenters confirm with pixels
  std::vector<frontend::Rect> rects;
  int64_t frame = 0;
  int64_t sent = 0;
  for (auto _ : state) {
    DrawFrame(++frame);
    changes.Update(pc::ViewScreen(ShownPage));
    rects.clear();
    scaler.Scale(pc::PageData(ShownPage), pc::kMaxWidth,
                 changes.Whole() ? nullptr : changes.ChangedBlocks(), surface.data(), picture.w,
                 rects);
    for (const auto& r : rects) sent += static_cast<int64_t>(r.w) * r.h;
    benchmark::DoNotOptimize(surface.data());
  }
  state.counters["pixels_sent"] =
      static_cast<double>(sent) / static_cast<double>(std::max<int64_t>(1, frame));
}
BENCHMARK(BM_SurfaceFrame)->Arg(640)->Arg(1280);

// The program's frame and its conversion in each view, as a window that
// converts (the renderer's way, the page's) does it: each pane's screen
// converted where it changed, each eye's image drawn again from the page's
// record. Argument: the view (frontend::StereoView).
void BM_ViewFrame(benchmark::State& state) {
  StartScene();
  const auto view = static_cast<frontend::StereoView>(state.range(0));
  frontend::ViewScreens screens(view);
  std::array<frontend::PageConverter, 2> converters;
  int64_t frame = 0;
  for (auto _ : state) {
    DrawFrame(++frame);
    const frontend::PaneScreens panes =
        screens.Screens(pc::ViewScreen(ShownPage), static_cast<uint64_t>(frame));
    for (int i = 0; i < panes.count; ++i) {
      benchmark::DoNotOptimize(
          converters[static_cast<size_t>(i)].Convert(*panes.screens[static_cast<size_t>(i)]));
    }
  }
  state.SetLabel(std::string(frontend::StereoViewName(view)));
}
BENCHMARK(BM_ViewFrame)
    ->Arg(static_cast<int>(frontend::StereoView::kAnaglyph))
    ->Arg(static_cast<int>(frontend::StereoView::kLeft))
    ->Arg(static_cast<int>(frontend::StereoView::kWiggle))
    ->Arg(static_cast<int>(frontend::StereoView::kSideBySide));

// One eye's image drawn again from a drawn page's record, the page changing
// each time (the two pages in turn).
void BM_EyeRedraw(benchmark::State& state) {
  StartScene();
  frontend::PageConverter converter;
  int64_t frame = 0;
  for (int i = 0; i < 2; ++i) OneFrame(converter, ++frame);
  frontend::EyePages eyes;
  int page = ShownPage;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&eyes.View(frontend::Eye::kLeft, pc::ViewScreen(page)));
    page = 1 - page;
  }
}
BENCHMARK(BM_EyeRedraw);

}  // namespace

BENCHMARK_MAIN();
