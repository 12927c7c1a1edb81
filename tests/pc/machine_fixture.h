// A freshly reset PC with a fake front end, and helpers to look at a page.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "fake_front_end.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "pc/tracing.h"

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::ResetMachine(&frontEnd); }
  void TearDown() override { pc::SetTraceSink(nullptr); }

  // Enters the two-page 640x350 mode.
  void EnterEgaMode() {
    int16_t driver = pc::kEga;
    int16_t mode = pc::kEgaHi;
    pc::InitGraph(driver, mode, "");
    ASSERT_EQ(pc::GraphResult(), 0);
  }

  // The set pixels (non-zero) of a page.
  static std::set<std::pair<int, int>> SetPixels(int page) {
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < pc::ScreenHeight(); ++y) {
      for (int x = 0; x < pc::ScreenWidth(); ++x) {
        if (pc::GetPagePixel(page, x, y) != 0) pixels.insert({x, y});
      }
    }
    return pixels;
  }

  FakeFrontEnd frontEnd;
};
