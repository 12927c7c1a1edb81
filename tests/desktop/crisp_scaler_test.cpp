/*
 * Checks the software scaler, which turns a 640x350 page of palette indices into 32-bit pixels,
 * against the sampling a GPU would do. The first tests pin the per-axis tables, where a tap names
 * two source pixels and the second one's weight in 256ths, and the byte-wise blend. The later ones
 * run whole pages: Page holds indices and change marks, CrispScaler is configured and then scales,
 * and GpuPixel works out the expected pixel in floating point. A partial update relies on an
 * earlier full pass into the same picture, since it rewrites only what the marks call for.
 */
#include "hosts/shared/desktop/crisp_scaler.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <vector>

#include "pc/screen.h"

namespace frontend {

// gtest prints a Tap through this when a comparison fails. It is looked up in Tap's own namespace,
// so it would not be found inside the unnamed namespace below.
std::ostream& operator<<(std::ostream& os, const Tap& t) {
  return os << "{" << t.first << ", " << t.second << ", " << t.weight << "}";
}

namespace {

TEST(AxisTaps, AtOneToOneEachPixelReadsItself) {
  const auto taps = AxisTaps(640, 1, 640);
  for (int i = 0; i < 640; ++i) ASSERT_EQ(taps[static_cast<size_t>(i)], (Tap{i, i, 0})) << i;
}

TEST(AxisTaps, AtAWholeMultipleThePreScaleAloneMakesThePicture) {
  // 350 rows times 3 are 1050 texels, one for each picture row, so nothing is left to blend:
  // picture row 5 reads texel 5, which lies in source row 5 / 3 = 1.
  const auto taps = AxisTaps(350, 3, 1050);
  for (int i = 0; i < 1050; ++i)
    ASSERT_EQ(taps[static_cast<size_t>(i)], (Tap{i / 3, i / 3, 0})) << i;
}

TEST(AxisTaps, SamplesBetweenTexelCentresAndClampsAtTheEdges) {
  struct Case {
    int source, factor, picture, at;
    Tap expected;
  };
  const Case cases[] = {
      // 350 rows to 480: row i samples texel (i + 0.5) * 350 / 480 - 0.5.
      {350, 1, 480, 0, {0, 0, 0}},        // -0.135: clamped to the first row
      {350, 1, 480, 1, {0, 1, 152}},      // 0.594
      {350, 1, 480, 2, {1, 2, 83}},       // 1.323
      {350, 1, 480, 479, {349, 349, 0}},  // 349.135: clamped to the last row
      {350, 3, 1440, 4, {0, 1, 200}},     // texel 2.781 of 1050: rows 0 and 1 meet
      {350, 3, 1440, 5, {1, 1, 0}},       // texel 3.510: both texels in row 1
      {640, 1, 320, 10, {20, 21, 128}},   // halving: between two pixels
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AxisTaps(c.source, c.factor, c.picture)[static_cast<size_t>(c.at)], c.expected)
        << c.source << "x" << c.factor << " to " << c.picture << ", pixel " << c.at;
  }
}

// Crisp: with whole-factor blocks, a picture pixel blends two source pixels
// only where it straddles their border, so blends are neighbours and each
// border has at most a pixel or two of them.
TEST(AxisTaps, BlendOnlyNeighboursAtTheirBorder) {
  struct Case {
    int source, factor, picture;
  };
  // The cases lie on both sides of one to one: 350x3 = 1050 texels shrink to 960, 350x4 = 1400
  // stretch to 1440, and 640x4 = 2560 match exactly.
  for (const Case c : {Case{350, 1, 480}, Case{350, 3, 960}, Case{640, 2, 1440}, Case{350, 4, 1440},
                       Case{640, 4, 2560}, Case{350, 6, 2160}}) {
    SCOPED_TRACE(testing::Message() << c.source << "x" << c.factor << " to " << c.picture);
    const auto taps = AxisTaps(c.source, c.factor, c.picture);
    std::vector<int> blendsAtBorder(static_cast<size_t>(c.source), 0);
    for (size_t i = 0; i < taps.size(); ++i) {
      const Tap& t = taps[i];
      ASSERT_GE(t.weight, 0);
      ASSERT_LT(t.weight, 256);
      if (i > 0) {
        ASSERT_GE(t.first, taps[i - 1].first);
      }
      // A pixel that reads a single source pixel has one spelling, both ends equal and weight 0,
      // so taps can be compared with ==.
      if (t.weight == 0) {
        ASSERT_EQ(t.first, t.second);
        continue;
      }
      ASSERT_EQ(t.second, t.first + 1) << i;
      ++blendsAtBorder[static_cast<size_t>(t.first)];
    }
    // Picture pixels per texel, rounded up, plus one: 480 over 350 texels allows 2 + 1 = 3 blends
    // at a border, 960 over 1050 allows 1 + 1 = 2.
    const int most = (c.picture + c.source * c.factor - 1) / (c.source * c.factor) + 1;
    for (int blends : blendsAtBorder) ASSERT_LE(blends, most);
  }
}

// The weight runs to 256 inclusive here, though a tap's stays below it. In the third case 0xFF and
// 0x00 alternate, so a carry from one byte into its neighbour would show.
TEST(MixPixels, MixesEachByteOnItsOwn) {
  EXPECT_EQ(MixPixels(0x11223344u, 0xAABBCCDDu, 0), 0x11223344u);
  EXPECT_EQ(MixPixels(0x11223344u, 0xAABBCCDDu, 256), 0xAABBCCDDu);
  EXPECT_EQ(MixPixels(0xFF00FF00u, 0x00FF00FFu, 128), 0x80808080u);  // 127.5 rounds up
  EXPECT_EQ(MixPixels(0xFFAA0000u, 0xFF000000u, 64), 0xFF800000u);   // 0xAA * 3/4 = 127.5
  EXPECT_EQ(MixPixels(0x00550000u, 0x00FF0000u, 77), 0x00880000u);   // 85 + 170 * 77/256 = 136.1
}

constexpr int kPageW = 640;
constexpr int kPageH = 350;

// The top byte is 0xFF in each colour. A Picture starts at 0, so a pixel that the scaler failed to
// write differs from any expected one in that byte.
std::array<uint32_t, 16> Colours() {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | pc::kEgaPalette[i];
  return colours;
}

// A page of palette indices with its changed blocks, as the front end gets them.
struct Page {
  // Rows lie pc::kMaxWidth apart, not kPageW, so that is the stride Scale has to be given.
  std::vector<uint8_t> indices =
      std::vector<uint8_t>(static_cast<size_t>(pc::kMaxWidth) * kPageH, 0);
  std::vector<uint64_t> changed =
      std::vector<uint64_t>(static_cast<size_t>(pc::kMaxHeight) * pc::kBlockWordsPerRow, 0);

  // Marks the block even when the index stays the same, so the marks may cover more than really
  // changed. A bit stands for pc::kBlockPixels pixels of one row: block 65 is bit 1 of that row's
  // word 1.
  void Set(int x, int y, uint8_t index) {
    indices[static_cast<size_t>(y) * pc::kMaxWidth + static_cast<size_t>(x)] = index;
    const int block = x / pc::kBlockPixels;
    changed[static_cast<size_t>(y) * pc::kBlockWordsPerRow + static_cast<size_t>(block / 64)] |=
        uint64_t{1} << (block % 64);
  }
  // Clears the marks and leaves the pixels. It belongs after one Scale and before the next
  // changes, or the old marks would count again.
  void Forget() { std::fill(changed.begin(), changed.end(), 0); }
};

struct Picture {
  Size size;
  std::vector<uint32_t> pixels;
  explicit Picture(Size s)
      : size(s), pixels(static_cast<size_t>(s.w) * static_cast<size_t>(s.h), 0) {}
  uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(size.w) + static_cast<size_t>(x)];
  }
};

// The scaler and GpuPixel both take their factors from here; with different ones they would blend
// at different places and could not be compared.
Size FactorFor(Size picture) {
  return PreScale({kPageW, kPageH}, {0, 0, picture.w, picture.h}, 0);
}

// A new scaler for each call carries nothing over from earlier frames, and null marks ask for the
// whole page, so the result can serve as the reference for a picture kept up to date.
std::vector<Rect> ScaleAll(const Page& page, Picture& picture) {
  CrispScaler scaler;
  scaler.Configure({kPageW, kPageH}, picture.size, FactorFor(picture.size), Colours());
  std::vector<Rect> rects;
  scaler.Scale(page.indices.data(), pc::kMaxWidth, nullptr, picture.pixels.data(), picture.size.w,
               rects);
  return rects;
}

// The picture as a GPU makes it: the page pre-scaled into a texture by whole
// factors, then sampled bilinearly at each picture pixel's centre.
uint32_t GpuPixel(const Page& page, Size picture, int x, int y) {
  const Size factor = FactorFor(picture);
  const int texW = kPageW * factor.w;
  const int texH = kPageH * factor.h;
  // Pixel centres sit at halves, hence + 0.5 and - 0.5: with 640 texels for 320 columns, column 10
  // samples 10.5 * 2 - 0.5 = 20.5, midway between texels 20 and 21.
  const double u = (x + 0.5) * texW / picture.w - 0.5;
  const double v = (y + 0.5) * texH / picture.h - 0.5;
  const auto texel = [&](int tx, int ty) {
    tx = std::clamp(tx, 0, texW - 1);
    ty = std::clamp(ty, 0, texH - 1);
    return Colours()[page.indices[static_cast<size_t>(ty / factor.h) * pc::kMaxWidth +
                                  static_cast<size_t>(tx / factor.w)]];
  };
  // floor and not a plain cast, which rounds toward zero: -0.135 must give texel -1 with fraction
  // 0.865, not texel 0 with a negative fraction. The clamp in texel then turns -1 into 0.
  const int u0 = static_cast<int>(std::floor(u));
  const int v0 = static_cast<int>(std::floor(v));
  const double fu = u - u0;
  const double fv = v - v0;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto c = [&](int tx, int ty) {
      return static_cast<double>((texel(tx, ty) >> shift) & 0xFF);
    };
    const double top = c(u0, v0) * (1 - fu) + c(u0 + 1, v0) * fu;
    const double bottom = c(u0, v0 + 1) * (1 - fu) + c(u0 + 1, v0 + 1) * fu;
    out |= static_cast<uint32_t>(std::lround(top * (1 - fv) + bottom * fv)) << shift;
  }
  return out;
}

// Sets at most 4000 of the 224000 pixels, in colours 1 to 15, so that they stand out from
// background 0. The generator comes by reference, so the caller's later draws continue its
// sequence.
Page RandomPage(std::mt19937& rng) {
  Page page;
  std::uniform_int_distribution<int> px(0, kPageW - 1);
  std::uniform_int_distribution<int> py(0, kPageH - 1);
  std::uniform_int_distribution<int> colour(1, 15);
  for (int i = 0; i < 4000; ++i) page.Set(px(rng), py(rng), static_cast<uint8_t>(colour(rng)));
  return page;
}

// Down to windows narrower than the page has blocks, where most blocks no
// picture column reads.
const Size kPictures[] = {{640, 480}, {1280, 960}, {1000, 750}, {1440, 1080},
                          {320, 240}, {100, 75},   {16, 12},    {1, 1}};

TEST(CrispScaler, LooksLikeThePreScaledPageSmoothlyScaled) {
  std::mt19937 rng(3);
  const Page page = RandomPage(rng);
  for (const Size size : kPictures) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    Picture picture(size);
    ScaleAll(page, picture);
    // GpuPixel rebuilds the colour table for each texel it reads, so only every 7th row and 3rd
    // column is compared. Pixel 0,0 is among them even at 1x1.
    for (int y = 0; y < size.h; y += 7) {
      for (int x = 0; x < size.w; x += 3) {
        const uint32_t want = GpuPixel(page, size, x, y);
        const uint32_t got = picture.At(x, y);
        // One step per byte is allowed: GpuPixel blends in doubles and rounds once at the end,
        // while tap weights are whole 256ths.
        for (int shift = 0; shift < 32; shift += 8) {
          ASSERT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF) -
                             static_cast<int>((want >> shift) & 0xFF)),
                    1)
              << "at " << x << "," << y << ": " << std::hex << got << " for " << want;
        }
      }
    }
  }
}

// Frame after frame of changes, the picture kept up to date where they were
// is the picture made afresh, and what it rewrote covers every pixel that
// changed.
TEST(CrispScaler, RecomputingTheChangedBlocksGivesTheWholePicture) {
  for (const Size size : kPictures) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    std::mt19937 rng(static_cast<unsigned>(size.w));
    Page page = RandomPage(rng);
    Picture kept(size);
    CrispScaler scaler;
    scaler.Configure({kPageW, kPageH}, size, FactorFor(size), Colours());
    std::vector<Rect> rects;
    // The full pass that the partial ones build on; it reports one rectangle per band of kBandRows
    // rows, the last band perhaps shorter.
    scaler.Scale(page.indices.data(), pc::kMaxWidth, nullptr, kept.pixels.data(), size.w, rects);
    ASSERT_EQ(rects.size(),
              static_cast<size_t>((size.h + CrispScaler::kBandRows - 1) / CrispScaler::kBandRows));

    std::uniform_int_distribution<int> px(0, kPageW - 1);
    std::uniform_int_distribution<int> py(0, kPageH - 1);
    std::uniform_int_distribution<int> colour(0, 15);
    for (int frame = 0; frame < 6; ++frame) {
      page.Forget();
      for (int i = 0; i < 300; ++i) page.Set(px(rng), py(rng), static_cast<uint8_t>(colour(rng)));
      // Set after the random pixels, so the corners end each frame holding its number and differ
      // from one frame to the next.
      page.Set(0, 0, static_cast<uint8_t>(frame));  // the corners and edges too
      page.Set(kPageW - 1, kPageH - 1, static_cast<uint8_t>(frame));
      const std::vector<uint32_t> before = kept.pixels;
      rects.clear();
      scaler.Scale(page.indices.data(), pc::kMaxWidth, page.changed.data(), kept.pixels.data(),
                   size.w, rects);
      Picture fresh(size);
      ScaleAll(page, fresh);
      // No tolerance here: a partial pass must arrive at the very bytes of a full one.
      ASSERT_EQ(kept.pixels, fresh.pixels) << "frame " << frame;

      std::vector<bool> covered(kept.pixels.size(), false);
      for (const Rect& r : rects) {
        ASSERT_GT(r.w, 0);
        ASSERT_LE(r.h, CrispScaler::kBandRows);
        // This also keeps the indices into covered in range below, as a failed ASSERT leaves the
        // test.
        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= size.w && r.y + r.h <= size.h);
        for (int y = r.y; y < r.y + r.h; ++y) {
          for (int x = r.x; x < r.x + r.w; ++x)
            covered[static_cast<size_t>(y) * static_cast<size_t>(size.w) + static_cast<size_t>(x)] =
                true;
        }
      }
      for (size_t i = 0; i < before.size(); ++i) {
        // The check runs one way: a rectangle may include pixels that kept their value, but a
        // pixel that changed outside them all would never reach a display updated by rectangles.
        ASSERT_TRUE(covered[i] || before[i] == kept.pixels[i])
            << "pixel " << i % static_cast<size_t>(size.w) << ","
            << i / static_cast<size_t>(size.w);
      }
    }
  }
}

TEST(CrispScaler, NothingChangedRewritesNothing) {
  std::mt19937 rng(8);
  Page page = RandomPage(rng);
  Picture picture({640, 480});
  CrispScaler scaler;
  scaler.Configure({kPageW, kPageH}, picture.size, FactorFor(picture.size), Colours());
  std::vector<Rect> rects;
  scaler.Scale(page.indices.data(), pc::kMaxWidth, nullptr, picture.pixels.data(), 640, rects);
  // Marks that are all zero mean no change, unlike the null pointer of the first call, which means
  // everything.
  page.Forget();
  rects.clear();
  scaler.Scale(page.indices.data(), pc::kMaxWidth, page.changed.data(), picture.pixels.data(), 640,
               rects);
  EXPECT_TRUE(rects.empty());
}

}  // namespace
}  // namespace frontend
