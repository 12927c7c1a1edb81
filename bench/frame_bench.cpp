// What one frame costs, its pieces, and the floor it is measured against:
// filling the 640x350 32-bit frame once, the bytes that must reach a window
// every frame whatever else happens.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_procedure.h"
#include "app/scene.h"
#include "display/display.h"
#include "pc/frontend.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "pc/page_converter.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 350;

// No console, no waiting: the retrace comes as soon as it is polled.
class BenchFrontEnd : public pc::FrontEnd {
 public:
  void ConsoleWrite(std::string_view) override {}
  bool ConsoleReadLine(std::string&) override { return false; }
  bool KeyPending() override { return false; }
  void StartGraphicsSystem() override { pc::InstallMouseDriver(); }
  pc::AdapterInfo Adapter() override { return {}; }
  void OnGraphicsOpen(int, int) override {}
  void OnGraphicsClose() override {}
  void OnVerticalRetrace(int) override {}
  pc::MouseSample SampleMouse() override { return {}; }
};

BenchFrontEnd frontEnd;

// The machine in the two-page mode with the scene set up, as after start-up.
void StartScene() {
  pc::ResetMachine(&frontEnd);
  frontEnd.StartGraphicsSystem();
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

void OneFrame(pc::PageConverter& converter, int64_t frame) {
  pc::ClearDevice();
  PageText = std::to_string(ShownPage);
  pc::OutTextXY(0, 0, PageText);
  SteerFrame(frame);
  DrawScene();
  FlipPage();
  benchmark::DoNotOptimize(converter.Convert(ShownPage));
}

std::vector<uint32_t> floorFrame(static_cast<size_t>(kWidth) * kHeight);

// The fastest way to put 896 KB in place: one memset.
void FillFloorFrame(uint32_t value) {
  std::memset(floorFrame.data(), static_cast<int>(value & 0xFF), floorFrame.size() * 4);
  benchmark::DoNotOptimize(floorFrame.data());
  benchmark::ClobberMemory();
}

double FloorSeconds() {
  constexpr int kRuns = 2000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRuns; ++i) FillFloorFrame(static_cast<uint32_t>(i));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / kRuns;
}

void BM_Floor_FillFrame(benchmark::State& state) {
  uint32_t value = 0;
  for (auto _ : state) FillFloorFrame(++value);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_Floor_FillFrame);

// The plain way: clear a byte page, convert every pixel through the palette.
void BM_PlainClearAndConvert(benchmark::State& state) {
  std::vector<uint8_t> page(static_cast<size_t>(kWidth) * kHeight);
  std::vector<uint32_t> frame(page.size());
  uint8_t colour = 0;
  for (auto _ : state) {
    std::fill(page.begin(), page.end(), uint8_t{0});
    page[static_cast<size_t>(colour) * 97] = colour;
    ++colour;
    for (size_t i = 0; i < page.size(); ++i) frame[i] = pc::kEgaPalette[page[i] & 15];
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainClearAndConvert);

void BM_Frame(benchmark::State& state) {
  StartScene();
  pc::PageConverter converter;
  int64_t frame = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) OneFrame(converter, ++frame);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double frameSeconds = took.count() / static_cast<double>(state.iterations());
  state.counters["frame_per_floor"] = frameSeconds / FloorSeconds();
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
  pc::PageConverter converter;
  int64_t frame = 0;
  for (int i = 0; i < 2; ++i) OneFrame(converter, ++frame);
  // Alternate between the two drawn pages, as the display does.
  int page = ShownPage;
  for (auto _ : state) {
    benchmark::DoNotOptimize(converter.Convert(page));
    page = 1 - page;
  }
}
BENCHMARK(BM_ConvertShownPage);

void BM_Line(benchmark::State& state) {
  StartScene();
  const auto length = static_cast<int16_t>(state.range(0));
  int16_t y = 0;
  for (auto _ : state) {
    pc::Line(100, y, static_cast<int16_t>(100 + length), static_cast<int16_t>(y + length / 3));
    y = static_cast<int16_t>((y + 1) % 200);
  }
}
BENCHMARK(BM_Line)->Arg(5)->Arg(40)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
