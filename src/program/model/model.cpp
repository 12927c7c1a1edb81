#include "program/model/model.h"

#include "program/math3d/real.h"

double Scale = 0.0;

PointTable<BoxRows, 1, 8> BoxPoints;
PointTable<LevelRows, 1, 4> PedestalPoints;
PointTable<LinkRows, 1, 4> LinkCorners;
LinkRows LinkStart;
LinkRows LinkEnd;
LinkRow LinkLength;
LinkRow LinkHalfWidth;
LinkRow LinkStartRadius;
LinkRow LinkEndRadius;

namespace {

struct Point {
  double x, y, z;
};

// kPedestal[corner - 1][level - 1]; level i is a square of half-side w at height h,
// corners (+w, -w), (+w, +w), (-w, +w), (-w, -w).
constexpr Point kPedestal[4][4] = {
    //  level 1         level 2         level 3         level 4
    {{45, -45, 0}, {40, -40, 30}, {30, -30, 30}, {23, -23, 80}},     // corner 1
    {{45, 45, 0}, {40, 40, 30}, {30, 30, 30}, {23, 23, 80}},         // corner 2
    {{-45, 45, 0}, {-40, 40, 30}, {-30, 30, 30}, {-23, 23, 80}},     // corner 3
    {{-45, -45, 0}, {-40, -40, 30}, {-30, -30, 30}, {-23, -23, 80}}  // corner 4
};

constexpr Point kFirstJoint = {0, 0, 60};

struct LinkShape {
  double length, halfWidth, startRadius, endRadius;
};

constexpr LinkShape kLinks[3] = {
    // length  halfWidth  startRadius  endRadius
    {120, 20, 25, 25},  // link 1
    {100, 15, 20, 20},  // link 2
    {30, 10, 15, 15},   // link 3
};

// Box 1: a cube of side 35 on the floor beside the pedestal.
constexpr Point kBox[8] = {
    //   x     y   z
    {-100, 100, 0},   // vertex 1
    {-135, 100, 0},   // vertex 2
    {-135, 135, 0},   // vertex 3
    {-100, 135, 0},   // vertex 4
    {-100, 100, 35},  // vertex 5
    {-135, 100, 35},  // vertex 6
    {-135, 135, 35},  // vertex 7
    {-100, 135, 35},  // vertex 8
};

int16_t Scaled(double constant) {
  return SaturateInt16(Round(Scale * constant));
}

template <int First, int Last>
void Store(PointRows<First, Last>& rows, int index, const Point& p) {
  rows.x[index] = Scaled(p.x);
  rows.y[index] = Scaled(p.y);
  rows.z[index] = Scaled(p.z);
}

}  // namespace

void BuildModel() {
  for (int corner = 1; corner <= 4; ++corner) {
    for (int level = 1; level <= 4; ++level) {
      Store(PedestalPoints[corner], level, kPedestal[corner - 1][level - 1]);
    }
  }
  Store(LinkStart, 1, kFirstJoint);
  for (int link = 1; link <= 3; ++link) {
    const LinkShape& shape = kLinks[link - 1];
    LinkLength[link] = Scaled(shape.length);
    LinkHalfWidth[link] = Scaled(shape.halfWidth);
    LinkStartRadius[link] = Scaled(shape.startRadius);
    LinkEndRadius[link] = Scaled(shape.endRadius);
  }
  for (int vertex = 1; vertex <= 8; ++vertex) Store(BoxPoints[vertex], 1, kBox[vertex - 1]);
}

void ResetModelState() {
  Scale = 0.0;
  BoxPoints = {};
  PedestalPoints = {};
  LinkCorners = {};
  LinkStart = {};
  LinkEnd = {};
  LinkLength = {};
  LinkHalfWidth = {};
  LinkStartRadius = {};
  LinkEndRadius = {};
}
