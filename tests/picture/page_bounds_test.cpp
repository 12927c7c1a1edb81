/*
 * Checks that ChangedBounds turns block marks into the smallest pixel rectangle around them. Mark
 * sets one bit for 8 pixels of one row, and the parameterised test compares the result with each
 * case's rectangle.
 */
#include "hosts/shared/picture/page_bounds.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "pc/screen.h"

namespace frontend {
namespace {

using Marks = std::array<uint64_t, pc::kMaxHeight * pc::kBlockWordsPerRow>;

void Mark(Marks& marks, int row, int block) {
  // Block 64 is bit 0 of its row's second word. The one must be 64 bits wide, as the shift goes up
  // to 63.
  marks[static_cast<size_t>(row) * pc::kBlockWordsPerRow + static_cast<size_t>(block / 64)] |=
      uint64_t{1} << (block % 64);
}

struct BoundsCase {
  std::string name;
  std::vector<std::pair<int, int>> blocks;  // row, block
  frontend::Rect expected;
};

class ChangedBoundsTest : public testing::TestWithParam<BoundsCase> {};

TEST_P(ChangedBoundsTest, CoversEveryMarkedBlockAndNoMore) {
  Marks marks{};
  for (const auto& [row, block] : GetParam().blocks) Mark(marks, row, block);
  EXPECT_EQ(ChangedBounds(marks.data(), 640, 350), GetParam().expected);
}

// Blocks 2 to 40 give x = 16 and a width of 41 * 8 - 16 = 312. The names go to gtest unchanged, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Marks, ChangedBoundsTest,
    testing::Values(BoundsCase{"NoneIsEmpty", {}, {}},
                    BoundsCase{"OneBlock", {{3, 1}}, {8, 3, 8, 1}},
                    BoundsCase{
                        "TopLeftAndBottomRightCorners", {{0, 0}, {349, 79}}, {0, 0, 640, 350}},
                    // Blocks 63 and 64 lie in different words of a row.
                    BoundsCase{"AcrossTheWordBorder", {{10, 63}, {12, 64}}, {504, 10, 16, 3}},
                    BoundsCase{"WidestRowDecides", {{5, 2}, {6, 40}, {7, 10}}, {16, 5, 312, 3}}),
    [](const testing::TestParamInfo<BoundsCase>& info) { return info.param.name; });

// Rows past the screen's height are not the page's, whatever they hold.
TEST(ChangedBoundsRows, MarksBelowTheScreenAreNotLookedAt) {
  Marks marks{};
  Mark(marks, 400, 5);
  EXPECT_EQ(ChangedBounds(marks.data(), 640, 350), frontend::Rect{});
}

}  // namespace
}  // namespace frontend
