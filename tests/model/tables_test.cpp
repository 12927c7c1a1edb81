/*
 * These tests check the integer tables that BuildModel fills from its constants times Scale. Each
 * test builds at one or more scales and reads the global tables, which the fixture resets before
 * and after. Covered are the plain values, the entries left at zero, rounding of halves, and
 * saturation at the 16-bit limits. The tables count corners, levels, vertices and links from 1,
 * while the expected arrays here count from 0.
 */
#include <gtest/gtest.h>

#include "program/model/model.h"

namespace {

struct Int3 {
  int x, y, z;
};

class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetModelState(); }
  void TearDown() override { ResetModelState(); }

  void Build(double scale) {
    Scale = scale;
    BuildModel();
  }
};

// Rows is anything with x, y and z arrays, so one helper serves a pedestal corner indexed by
// level, a box vertex indexed by box and a link point indexed by link.
template <typename Rows>
void ExpectPoint(const Rows& rows, int index, const Int3& p) {
  EXPECT_EQ(rows.x[index], p.x);
  EXPECT_EQ(rows.y[index], p.y);
  EXPECT_EQ(rows.z[index], p.z);
}

TEST_F(TablesTest, ScaleOneStoresTheConstants) {
  Build(1.0);
  // Listed by level and then corner, the reverse of PedestalPoints[corner].x[level]. Levels 2 and
  // 3 share height 30, where the outline steps in from 40 to 30.
  const Int3 pedestal[4][4] = {
      // corner 1      corner 2       corner 3        corner 4
      {{45, -45, 0}, {45, 45, 0}, {-45, 45, 0}, {-45, -45, 0}},      // level 1
      {{40, -40, 30}, {40, 40, 30}, {-40, 40, 30}, {-40, -40, 30}},  // level 2
      {{30, -30, 30}, {30, 30, 30}, {-30, 30, 30}, {-30, -30, 30}},  // level 3
      {{23, -23, 80}, {23, 23, 80}, {-23, 23, 80}, {-23, -23, 80}},  // level 4
  };
  for (int level = 1; level <= 4; ++level) {
    for (int corner = 1; corner <= 4; ++corner) {
      SCOPED_TRACE(testing::Message() << "corner " << corner << " level " << level);
      ExpectPoint(PedestalPoints[corner], level, pedestal[level - 1][corner - 1]);
    }
  }
  const Int3 box[8] = {
      {-100, 100, 0},  {-135, 100, 0},  {-135, 135, 0},  {-100, 135, 0},
      {-100, 100, 35}, {-135, 100, 35}, {-135, 135, 35}, {-100, 135, 35},
  };
  for (int vertex = 1; vertex <= 8; ++vertex) {
    SCOPED_TRACE(testing::Message() << "vertex " << vertex);
    ExpectPoint(BoxPoints[vertex], 1, box[vertex - 1]);
  }
  const int links[3][4] = {
      // length  halfWidth  startRadius  endRadius
      {120, 20, 25, 25},
      {100, 15, 20, 20},
      {30, 10, 15, 15},
  };
  for (int link = 1; link <= 3; ++link) {
    SCOPED_TRACE(testing::Message() << "link " << link);
    EXPECT_EQ(LinkLength[link], links[link - 1][0]);
    EXPECT_EQ(LinkHalfWidth[link], links[link - 1][1]);
    EXPECT_EQ(LinkStartRadius[link], links[link - 1][2]);
    EXPECT_EQ(LinkEndRadius[link], links[link - 1][3]);
  }
  ExpectPoint(LinkStart, 1, {0, 0, 60});
}

TEST_F(TablesTest, EntriesBuildModelDoesNotOwnStayZero) {
  Build(1.0);
  for (int vertex = 1; vertex <= 8; ++vertex) {
    for (int box = 0; box <= 20; ++box) {
      // Box 1 is the only one BuildModel fills; index 0 must stay zero as well.
      if (box == 1) continue;
      SCOPED_TRACE(testing::Message() << "vertex " << vertex << " box " << box);
      ExpectPoint(BoxPoints[vertex], box, {0, 0, 0});
    }
  }
  for (int link = 0; link <= 5; ++link) {
    SCOPED_TRACE(testing::Message() << "link " << link);
    for (int corner = 1; corner <= 4; ++corner) ExpectPoint(LinkCorners[corner], link, {0, 0, 0});
    ExpectPoint(LinkEnd, link, {0, 0, 0});
    if (link != 1) ExpectPoint(LinkStart, link, {0, 0, 0});
    // Links 1 to 3 own only their sizes. The skip comes after the corner and end checks because
    // those must be zero for these links too.
    if (link >= 1 && link <= 3) continue;
    EXPECT_EQ(LinkLength[link], 0);
    EXPECT_EQ(LinkHalfWidth[link], 0);
    EXPECT_EQ(LinkStartRadius[link], 0);
    EXPECT_EQ(LinkEndRadius[link], 0);
  }
}

TEST_F(TablesTest, ScaleOneHalfRoundsHalvesAwayFromZero) {
  Build(0.5);
  // Rounding halves to even would give 22 here, and adding a half and flooring would turn -22.5
  // into -22. The pair of signs rules out both.
  EXPECT_EQ(PedestalPoints[1].x[1], 23);   // 22.5
  EXPECT_EQ(PedestalPoints[1].y[1], -23);  // -22.5
  EXPECT_EQ(PedestalPoints[1].x[4], 12);   // 11.5
  EXPECT_EQ(PedestalPoints[4].z[4], 40);
  EXPECT_EQ(BoxPoints[2].x[1], -68);  // -67.5
  EXPECT_EQ(BoxPoints[5].z[1], 18);   // 17.5
  EXPECT_EQ(LinkStartRadius[1], 13);  // 12.5
  EXPECT_EQ(LinkLength[3], 15);
}

TEST_F(TablesTest, ProductsBeyondSixteenBitsSaturate) {
  Build(1000.0);
  // Cutting 45000 down to 16 bits would wrap it to -20536; the table must hold the nearest limit
  // instead.
  EXPECT_EQ(PedestalPoints[1].x[1], 32767);  // 45000
  EXPECT_EQ(PedestalPoints[1].y[1], -32768);
  EXPECT_EQ(BoxPoints[2].x[1], -32768);  // -135000
  EXPECT_EQ(LinkLength[1], 32767);
  EXPECT_EQ(LinkLength[3], 30000);  // still in range
  EXPECT_EQ(LinkStart.z[1], 32767);
}

TEST_F(TablesTest, ZeroConstantsStayZeroAtAnyScale) {
  // A negative scale makes the product -0.0, which must still be stored as 0. At 1e300 the other
  // constants saturate, while zero times a finite scale remains zero.
  for (double scale : {0.5, -3.0, 1000.0, 1e300}) {
    SCOPED_TRACE(scale);
    Build(scale);
    EXPECT_EQ(PedestalPoints[1].z[1], 0);
    EXPECT_EQ(PedestalPoints[3].z[1], 0);
    EXPECT_EQ(BoxPoints[1].z[1], 0);
    EXPECT_EQ(BoxPoints[4].z[1], 0);
    EXPECT_EQ(LinkStart.x[1], 0);
    EXPECT_EQ(LinkStart.y[1], 0);
  }
}

}  // namespace
