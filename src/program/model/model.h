// The integer tables that describe the scene, built from Scale, in model units
// (z up, the floor at z = 0, the pedestal centred on the z axis).
#pragma once

#include <array>
#include <cstdint>

// A row of entries indexed First..Last.
template <int First, int Last>
struct Row {
  std::array<int16_t, Last - First + 1> entries{};

  int16_t& operator[](int i) { return entries[Slot(i)]; }
  int16_t operator[](int i) const { return entries[Slot(i)]; }

  static constexpr std::size_t Slot(int i) { return static_cast<std::size_t>(i - First); }
};

// One point of a point table: a row per coordinate, indexed by the object
// the point belongs to.
template <int First, int Last>
struct PointRows {
  Row<First, Last> x;
  Row<First, Last> y;
  Row<First, Last> z;
};

// Points indexed First..Last, each a PointRows.
template <typename Point, int First, int Last>
struct PointTable {
  std::array<Point, Last - First + 1> points{};

  Point& operator[](int i) { return points[Slot(i)]; }
  const Point& operator[](int i) const { return points[Slot(i)]; }

  static constexpr std::size_t Slot(int i) { return static_cast<std::size_t>(i - First); }
};

constexpr int kMaxBox = 20;

using BoxRows = PointRows<0, kMaxBox>;  // by box number
using LevelRows = PointRows<1, 4>;      // by pedestal level
using LinkRows = PointRows<0, 5>;       // by link number; links 1..4 in use
using LinkRow = Row<0, 5>;

extern double Scale;

extern PointTable<BoxRows, 1, 8> BoxPoints;         // BoxPoints[v].x[box], vertices 1..8
extern PointTable<LevelRows, 1, 4> PedestalPoints;  // PedestalPoints[k].x[level], corners 1..4
extern PointTable<LinkRows, 1, 4> LinkCorners;      // LinkCorners[k].x[link], corners 1..4
extern LinkRows LinkStart;                          // LinkStart.x[link]
extern LinkRows LinkEnd;
extern LinkRow LinkLength;
extern LinkRow LinkHalfWidth;
extern LinkRow LinkStartRadius;
extern LinkRow LinkEndRadius;

// Fills the pedestal, LinkStart of link 1, the link dimensions and box 1, each
// entry Round(Scale * constant); a product beyond 16 bits gives the nearest end.
void BuildModel();

// The twelve edges of box `box` (0..20); a number above 20 draws nothing.
void DrawBox(uint8_t box);

// The 24 segments of the two-tier pedestal.
void DrawPedestal();

// Places link 1, 2 or 3 from Angle[link], stores its joints and corners, and
// draws it; any other number does nothing.
void DrawLink(uint8_t link);

// Puts Scale and every table back to their load-time values (all zero).
void ResetModelState();
