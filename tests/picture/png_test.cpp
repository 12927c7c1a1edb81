/*
 * Writes small indexed pictures as PNG and reads them back to compare size, format and pixels. The
 * fixture gives each test its own directory; a file is opened, committed and only then read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "hosts/shared/picture/picture.h"
#include "hosts/shared/process/output_file.h"
#include "pc/screen.h"
#include "png_read.h"

namespace {

using namespace frontend;
namespace fs = std::filesystem;

class PngFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps runs at the same time out of each other's directory.
    dir = fs::temp_directory_path() / ("zentorix-png-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }

  fs::path dir;
};

TEST_F(PngFileTest, PngHoldsEveryPixelInItsPaletteColourAsEightBitRgb) {
  Picture picture;
  picture.width = 5;
  picture.height = 4;
  for (int i = 0; i < 20; ++i) picture.indices.push_back(static_cast<uint8_t>(i));  // 16..19 wrap

  const std::string path = Path("p.png");
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, error)) << error;
  ASSERT_TRUE(CommitPng(file, picture, pc::kEgaPalette, error)) << error;

  const PngFile png = ReadPng(path);
  ASSERT_TRUE(png.error.empty()) << png.error;
  EXPECT_EQ(png.width, 5u);
  EXPECT_EQ(png.height, 4u);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, 2) << "truecolour RGB, no alpha";
  // 5 * 4 pixels of 3 bytes; asserted first because the loop indexes up to byte 59.
  ASSERT_EQ(png.rgb.size(), 60u);
  for (size_t i = 0; i < 20; ++i) {
    const uint32_t colour = pc::kEgaPalette[i % 16];
    const uint32_t got =
        (uint32_t{png.rgb[3 * i]} << 16) | (uint32_t{png.rgb[3 * i + 1]} << 8) | png.rgb[3 * i + 2];
    EXPECT_EQ(got, colour) << "pixel " << i;
  }
}

TEST(HeadlessPicture, EmptyOrMisshapenPictureIsNotWritten) {
  Picture wrongSize;
  wrongSize.width = 2;
  wrongSize.height = 2;
  wrongSize.indices = {0, 1, 2};
  // One picture is empty, the other has 3 indices for 2x2 pixels. The null file shows that the
  // picture is checked before anything is written.
  for (const Picture& picture : {Picture{}, wrongSize}) {
    std::string error;
    EXPECT_FALSE(WritePng(nullptr, picture, pc::kEgaPalette, error));
    EXPECT_EQ(error, "no picture to write");
  }
}

}  // namespace
