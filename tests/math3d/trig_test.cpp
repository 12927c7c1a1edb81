// Sin, Cos and ArcTan against the true values rounded to the nearest double,
// worked out apart from the program with 400-bit arithmetic. Among them are
// the program's own arguments (whole degrees through Pi / 180 and through
// DegToRad, the stereo angle) and arguments a hair from a rounding boundary,
// where a C library that is only nearly right rounds the other way, and
// the edges of the range the functions answer for, |x| up to 2^60.
#include "program/math3d/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct SinCosCase {
  const char* what;
  double x;
  double sin;
  double cos;
};

constexpr SinCosCase kSinCos[] = {
    {"(1 deg * Pi) / 180", 0x1.1df46a25293e2p-6, 0x1.1df0b2b89d3c8p-6, 0x1.ffec097f5af8bp-1},
    {"(5 deg * Pi) / 180", 0x1.657184ae738dbp-4, 0x1.64fd6b8c27562p-4, 0x1.fe0d3b41815c2p-1},
    {"(45 deg * Pi) / 180", 0x1.921fb54441ff6p-1, 0x1.6a09e667f3283p-1, 0x1.6a09e667f4516p-1},
    {"(90 deg * Pi) / 180", 0x1.921fb54441ff6p+0, 0x1p+0, 0x1.a448d313198a3p-41},
    {"(135 deg * Pi) / 180", 0x1.2d97c7f3317f8p+1, 0x1.6a09e667f57aap-1, -0x1.6a09e667f1fefp-1},
    {"(180 deg * Pi) / 180", 0x1.921fb54441ff6p+1, 0x1.a448d313198a3p-40, -0x1p+0},
    {"(270 deg * Pi) / 180", 0x1.2d97c7f3317f8p+2, -0x1p+0, -0x1.3b469e4e5327ap-39},
    {"(360 deg * Pi) / 180", 0x1.921fb54441ff6p+2, -0x1.a448d313198a3p-39, 0x1p+0},
    {"(639 deg * Pi) / 180", 0x1.64e28a7960f91p+3, -0x1.f9b2494300188p-1, 0x1.4060b67a572b4p-3},
    {"(-180 deg * Pi) / 180", -0x1.921fb54441ff6p+1, -0x1.a448d313198a3p-40, -0x1p+0},
    {"(-315 deg * Pi) / 180", -0x1.5fdbbe9bb9bf7p+2, 0x1.6a09e667f7cd0p-1, 0x1.6a09e667efac9p-1},
    {"(1000005 deg * Pi) / 180", 0x1.10b584e6b9b4ap+14, -0x1.ee8dd486fd7f2p-1,
     0x1.0907db8f86402p-2},
    {"(-2000000 deg * Pi) / 180", -0x1.10b52b8a58890p+15, 0x1.5e3a863cc12dcp-2,
     -0x1.e11f6455e28d4p-1},
    {"44 deg * DegToRad", 0x1.892f895a87351p-1, 0x1.63a9e0cbb1832p-1, 0x1.704dad4d7db55p-1},
    {"169 deg * DegToRad", 0x1.798c30fb4a8e9p+1, 0x1.86cee9e452360p-3, -0x1.f6977276bf3ccp-1},
    {"775 deg * DegToRad", 0x1.b0d6e04c05920p+3, 0x1.a362817fef637p-1, 0x1.25b3825243130p-1},
    {"-135 deg * DegToRad", -0x1.2d975f2cb6417p+1, -0x1.6a0b0ec0eb4a5p-1, -0x1.6a08be0e099b0p-1},
    {"a hair from a rounding boundary", -0x1.8c6630a4438c0p+5, 0x1.4fe6f813ac133p-1,
     0x1.82694b49efc96p-1},
    {"a hair from a rounding boundary", -0x1.383459e392875p+5, -0x1.f0ca99f791c3ep-1,
     0x1.ef74bf2ee9e63p-3},
    {"tiny", 0x1.12e0be826d695p-30, 0x1.12e0be826d695p-30, 0x1p+0},
    {"pi/4", 0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},
    {"large", 0x1.c6bf526340000p+49, 0x1.b76f88136cebap-1, -0x1.06c154609d33fp-1},
    // Up to the edge of the range, 2^60, where x * 2/pi rounded is no longer
    // the nearest whole number of quarter turns (from about 2^55 the reduced
    // argument was once left wider than the series converge for).
    {"2^53 + 2", 0x1.0000000000001p+53, -0x1.04b40dd7d9a6ap-3, 0x1.fbd5b0b6def11p-1},
    {"2^55", 0x1.0000000000000p+55, -0x1.958b4e2e20661p-1, -0x1.3888e17e3c374p-1},
    {"near 2^56", 0x1.e75697734d7c1p+56, 0x1.923798383b3afp-1, -0x1.3cce0e9588d69p-1},
    {"near 2^57", 0x1.613ad965eda32p+57, -0x1.e0818f352670ap-1, -0x1.61991a1fe4688p-2},
    {"near 2^58", 0x1.f3973830c71c2p+58, 0x1.15ef89c9926b9p-2, 0x1.ecc7a15d89a14p-1},
    {"near 2^59", 0x1.5f522cb008853p+59, -0x1.d56ae1a491373p-1, 0x1.98dba281e7674p-2},
    {"the largest below 2^60", 0x1.fffffffffffffp+59, 0x1.f43c88f04eb65p-1, -0x1.b47c4fd5a5144p-3},
    {"2^60, the edge", 0x1.0000000000000p+60, -0x1.a94adab06665cp-1, -0x1.1d146047d6947p-1},
    {"-2^60", -0x1.0000000000000p+60, 0x1.a94adab06665cp-1, -0x1.1d146047d6947p-1},
};

TEST(Trig, SinAndCosAreTheNearestDoubles) {
  for (const SinCosCase& c : kSinCos) {
    EXPECT_EQ(Sin(c.x), c.sin) << c.what << ", x = " << std::hexfloat << c.x;
    EXPECT_EQ(Cos(c.x), c.cos) << c.what << ", x = " << std::hexfloat << c.x;
  }
}

TEST(Trig, SinCosGivesSinAndCosBothAtOnce) {
  for (const SinCosCase& c : kSinCos) {
    double sine = 0.0;
    double cosine = 0.0;
    SinCos(c.x, sine, cosine);
    EXPECT_EQ(sine, c.sin) << c.what;
    EXPECT_EQ(cosine, c.cos) << c.what;
  }
}

TEST(Trig, SinIsOddAndCosEven) {
  for (const SinCosCase& c : kSinCos) {
    EXPECT_EQ(Sin(-c.x), -c.sin) << c.what;
    EXPECT_EQ(Cos(-c.x), c.cos) << c.what;
  }
}

struct ArcTanCase {
  const char* what;
  double x;
  double atan;
};

constexpr ArcTanCase kArcTan[] = {
    {"the stereo angle", 0x1.2918b66895a3fp-8, 0x1.29183107a88c0p-8},
    {"one", 0x1p+0, 0x1.921fb54442d18p-1},
    {"half", 0x1p-1, 0x1.dac670561bb4fp-2},
    {"above one", 0x1.8000000000000p+1, 0x1.3fc176b7a8560p+0},
    {"large", 0x1.e848000000000p+19, 0x1.921fa47d4b30dp+0},
    {"negative", -0x1p-2, -0x1.f5b75f92c80ddp-3},
    {"tiny", 0x1.b7cdfd9d7bdbbp-34, 0x1.b7cdfd9d7bdbbp-34},
};

TEST(Trig, ArcTanIsTheNearestDouble) {
  for (const ArcTanCase& c : kArcTan) {
    EXPECT_EQ(ArcTan(c.x), c.atan) << c.what << ", x = " << std::hexfloat << c.x;
    EXPECT_EQ(ArcTan(-c.x), -c.atan) << c.what;
  }
}

TEST(Trig, ZerosInfinitiesAndNaNs) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::signbit(Sin(-0.0)));
  EXPECT_EQ(Sin(0.0), 0.0);
  EXPECT_EQ(Cos(-0.0), 1.0);
  EXPECT_TRUE(std::signbit(ArcTan(-0.0)));
  EXPECT_TRUE(std::isnan(Sin(kInf)));
  EXPECT_TRUE(std::isnan(Cos(-kInf)));
  EXPECT_TRUE(std::isnan(Sin(kNaN)));
  EXPECT_TRUE(std::isnan(ArcTan(kNaN)));
  EXPECT_EQ(ArcTan(kInf), 0x1.921fb54442d18p+0);
  EXPECT_EQ(ArcTan(-kInf), -0x1.921fb54442d18p+0);
}

}  // namespace
