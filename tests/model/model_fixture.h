// The start-up camera and the model built at Scale 1.0, with the trace recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math3d/trace_recorder.h"
#include "program/angle/angle.h"
#include "program/display/display.h"
#include "program/math3d/camera.h"
#include "program/model/model.h"

using Lines = std::vector<std::string>;

struct Segment {
  double x1, y1, z1, x2, y2, z2;
};

struct ScenePoint {
  double x, y, z;
};

// Clears the whole array, including Angle[0], which turns the scene rather than an arm joint.
inline void ResetAngles() {
  for (double& a : Angle) a = 0.0;
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMath3dState();
    ResetModelState();
    ResetAngles();
    YScale = 1.0;
    SetupCamera(75.0);
    SetObserver(0.0, 0.0, 150.0);
    // Scale has to be set before BuildModel, which multiplies its constants by it.
    Scale = 1.0;
    BuildModel();
  }
  // The state is global and outlives the fixture, so it is put back for whichever test runs next.
  void TearDown() override {
    ResetMath3dState();
    ResetModelState();
    ResetAngles();
  }

  // What the given Line3D calls of colour 1 draw, in order.
  Lines TraceOfSegments(const std::vector<Segment>& segments) {
    return trace_.Of([&] {
      for (const Segment& s : segments) Line3D(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, 1);
    });
  }

  Lines TraceOfPoint(const ScenePoint& p) {
    return trace_.Of([&] { Point3D(p.x, p.y, p.z, 1); });
  }

  // Records from before SetUp until after TearDown; Of drops whatever was recorded before its own
  // drawing.
  TraceRecorder trace_;
};

// Lines [first, first + count) of a trace.
inline Lines Slice(const Lines& lines, std::size_t first, std::size_t count) {
  // The caller must keep first + count within lines.size(); nothing here clamps the range.
  return Lines(lines.begin() + static_cast<std::ptrdiff_t>(first),
               lines.begin() + static_cast<std::ptrdiff_t>(first + count));
}

inline int CountStartingWith(const Lines& lines, const std::string& prefix) {
  int count = 0;
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // prefix test.
  for (const std::string& line : lines) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}
