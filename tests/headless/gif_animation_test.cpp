/*
 * Tests the animated GIF at three levels: the delay arithmetic alone, GifAnimation fed with
 * made-up pages, and the complete runner. Files are written into a directory of the fixture and
 * read back with ReadGif, so the checks are on the decoded images and not on bytes. A GifAnimation
 * takes pages in rising frame order and then Finish; the stream stays with the caller, who closes
 * it before the file is read. The runner's images are compared with PNGs from separate runs.
 */
#include "hosts/frontends/headless/gif_animation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gif_read.h"
#include "hosts/frontends/headless/capture.h"
#include "pc/graph.h"
#include "png_read.h"

namespace headless {
namespace {

namespace fs = std::filesystem;

TEST(GifDelay, KeepsTheProgramsPaceWithoutDrift) {
  // Every other page of 70 a second: 2/70 s is 2.857 cs.
  std::vector<int> delays;
  // Rounding each delay by itself would give 3 every time, 21 in all, where 14 pages last 20.
  // Rounding the page times instead gives 0, 3, 6, 9, 11, 14, 17, 20, whose differences are the
  // expected delays.
  for (uint64_t page = 0; page < 14; page += 2) delays.push_back(DelayCentiseconds(page, page + 2));
  EXPECT_EQ(delays, (std::vector<int>{3, 3, 3, 2, 3, 3, 3}));
  int total = 0;
  for (uint64_t page = 1; page < 71; page += 2) total += DelayCentiseconds(page, page + 2);
  EXPECT_EQ(total, 100);  // 70 pages, one second
  // Page numbers this high would overflow 64 bits if simply multiplied by 100.
  EXPECT_GE(DelayCentiseconds(UINT64_MAX - 2, UINT64_MAX), 2);
  // A GIF stores the delay in 16 bits, so a longer one is held at the maximum.
  EXPECT_EQ(DelayCentiseconds(0, UINT64_MAX / 2), 0xFFFF);
}

// A page whose pixel (frame, frame) is lit, over a pattern of all 16 colours.
frontend::Picture Page(uint64_t frame) {
  frontend::Picture p{64, 20, std::vector<uint8_t>(64 * 20)};
  for (size_t i = 0; i < p.indices.size(); ++i) p.indices[i] = static_cast<uint8_t>(i % 16);
  // Row and column both follow the frame number: frame 3 changes index 3*64+3 = 195 from 3 to 12.
  // As 15-x never equals x for a whole number, the pixel does change, and the small frame numbers
  // used here each give a different page.
  p.indices[frame % 20 * 64 + frame % 64] = 15 - p.indices[frame % 20 * 64 + frame % 64];
  return p;
}

class GifAnimationFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("zentorix_gif_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    path = (dir / "a.gif").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Frames first..last shown, written with `range`; the file read back.
  GifFile Write(uint64_t first, uint64_t last, FrameRange range, bool& finished,
                std::string& error) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    GifAnimation gif(out, range, pc::kEgaPalette);
    for (uint64_t f = first; f <= last; ++f) {
      if (gif.Wants(f)) gif.AddPage(f, Page(f));
    }
    finished = gif.Finish(error);
    std::fclose(out);
    return ReadGif(path);
  }

  fs::path dir;
  std::string path;
};

TEST_F(GifAnimationFile, KeepsEveryOtherPageAndEndsOnTheLastShown) {
  struct Case {
    uint64_t last;
    FrameRange range;
    std::vector<uint64_t> expected;  // the frames whose pages the images show
  };
  // Every other page is counted from the first frame of the range, not from frame 1: with {4, 100}
  // and nine frames, 4, 6 and 8 are due, and 9 takes the place of 8 because it is the last shown.
  const Case cases[] = {
      {1, {}, {1}},           {5, {}, {1, 3, 5}},
      {6, {}, {1, 3, 6}},  // the last page takes the place of frame 5's
      {9, {3, 7}, {3, 5, 7}}, {9, {4, 100}, {4, 6, 9}},
  };
  for (const Case& c : cases) {
    bool finished = false;
    std::string error;
    const GifFile gif = Write(1, c.last, c.range, finished, error);
    ASSERT_TRUE(finished) << error;
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.width, 64);
    EXPECT_EQ(gif.height, 20);
    EXPECT_TRUE(gif.loops);
    EXPECT_EQ(gif.colours,
              std::vector<uint32_t>(std::begin(pc::kEgaPalette), std::end(pc::kEgaPalette)));
    ASSERT_EQ(gif.shown.size(), c.expected.size()) << "frames 1.." << c.last;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(gif.shown[i], Page(c.expected[i]).indices) << "image " << i << " of 1.." << c.last;
      EXPECT_GE(gif.delaysCs[i], 2) << "browsers would stretch it";
    }
  }
}

TEST_F(GifAnimationFile, UnchangedPagesStillTakeTheirTime) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  GifAnimation gif(out, {}, pc::kEgaPalette);
  // Wants is not asked here, so GifAnimation itself has to thin seven pages to the four of frames
  // 1, 3, 5 and 7, though all look the same.
  for (uint64_t f = 1; f <= 7; ++f) gif.AddPage(f, Page(0));
  std::string error;
  ASSERT_TRUE(gif.Finish(error)) << error;
  std::fclose(out);
  const GifFile read = ReadGif(path);
  ASSERT_EQ(read.shown.size(), 4u);
  EXPECT_EQ(read.shown.back(), Page(0).indices);
  // Delays taken from rounded page times add up exactly to the delay of the whole span. The last
  // image's delay is left out because it lies after frame 7.
  EXPECT_EQ(read.delaysCs[0] + read.delaysCs[1] + read.delaysCs[2], DelayCentiseconds(1, 7));
}

TEST_F(GifAnimationFile, FailsWhenNoPageOfTheRangeWasShownOrTheWriteFails) {
  // Starts as true so that the false below must come from Finish.
  bool finished = true;
  std::string error;
  Write(1, 5, {6, 9}, finished, error);
  EXPECT_FALSE(finished);
  EXPECT_EQ(error, "no page of the range of frames came");

  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // Without a buffer the device refuses the bytes at the write itself; with one, the failure could
  // stay hidden until fclose, after Finish had answered.
  std::setvbuf(full, nullptr, _IONBF, 0);
  GifAnimation gif(full, {}, pc::kEgaPalette);
  for (uint64_t f = 1; f <= 3; ++f) gif.AddPage(f, Page(f));
  EXPECT_FALSE(gif.Finish(error));
  EXPECT_NE(error, "");
  std::fclose(full);
}

// zentorix-capture with these arguments; the exit status.
int Capture(std::vector<std::string> args) {
  // The views point into args, which lives until this function returns and so outlasts the run.
  const std::vector<std::string_view> views(args.begin(), args.end());
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  const int status = RunCapture(views, in, out, stderr);
  std::fclose(in);
  std::fclose(out);
  return status;
}

TEST_F(GifAnimationFile, RunnerGifShowsThePagesItsPngsShowOfThoseFrames) {
  // The arm follows the mouse while the left button turns the scene: every
  // frame's page differs from the one before.
  const std::string script = (dir / "turn.mouse").string();
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before a run reads it.
  std::ofstream(script) << "0 0 100 100\n2 1 200 150\n6 1 400 250\n9 0 500 300\n";
  struct Case {
    std::vector<std::string> range;  // --gif-frames and its value, or nothing
    size_t images;
    int first;  // the frames whose pages the first and the last image show
    int last;
  };
  const Case cases[] = {
      {{}, 6, 1, 11},  // 1, 3, 5, 7, 9, 11
      {{"--gif-frames", "4-8"}, 3, 4, 8},
      {{"--gif-frames", "6-"}, 3, 6, 11},  // 6, 8 and the last, 11, in place of 10
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--frames", "11", "--input", script, "--gif", path};
    args.insert(args.end(), c.range.begin(), c.range.end());
    ASSERT_EQ(Capture(args), 0);
    const GifFile gif = ReadGif(path);
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.width, 640);
    EXPECT_EQ(gif.height, 350);
    EXPECT_EQ(gif.colours,
              std::vector<uint32_t>(std::begin(pc::kEgaPalette), std::end(pc::kEgaPalette)));
    ASSERT_EQ(gif.shown.size(), c.images);
    for (const auto& [image, frame] : {std::pair{size_t{0}, c.first}, {c.images - 1, c.last}}) {
      const std::string png = (dir / ("frame" + std::to_string(frame) + ".png")).string();
      // A run that stops at this frame leaves its page as the closing picture. The same script
      // makes the same pages again, so it can stand for that frame of the longer run.
      ASSERT_EQ(Capture({"--frames", std::to_string(frame), "--input", script, "--png", png}), 0);
      const PngFile page = ReadPng(png);
      ASSERT_EQ(page.error, "");
      // The GIF gives palette indices and the PNG gives RGB, so the indices go through the palette
      // before the two are compared.
      EXPECT_EQ(frontend::ToRgb(frontend::Picture{640, 350, gif.shown[image]}, pc::kEgaPalette),
                page.rgb)
          << "image " << image << ", frame " << frame;
    }
  }
}

}  // namespace
}  // namespace headless
