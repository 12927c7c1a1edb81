// 3x3 matrices of reals, rotations about the coordinate axes in degrees, and
// the global view rotation.
#pragma once

#include <array>
#include <cstdint>

// Indexed (row, column) from 1; stored row by row, row 1 first.
struct Matrix3 {
  std::array<double, 9> e{};

  double& operator()(int row, int column) { return e[Slot(row, column)]; }
  double operator()(int row, int column) const { return e[Slot(row, column)]; }

  static constexpr std::size_t Slot(int row, int column) {
    return static_cast<std::size_t>(row - 1) * 3 + static_cast<std::size_t>(column - 1);
  }
};

struct Vector3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline constexpr double Pi = 3.14159265358830;

inline constexpr Matrix3 IdentityMatrix{{
    1.0, 0.0, 0.0,  //
    0.0, 1.0, 0.0,  //
    0.0, 0.0, 1.0,  //
}};

// The current view rotation: identity after SetupCamera, turned by RotateView.
extern Matrix3 ViewMatrix;

// C := A * B. A and B are copies, so C may be either of them.
void MatMul(Matrix3 a, Matrix3 b, Matrix3& c);

// (xOut, yOut, zOut) := M * (x, y, z) as a column. The outputs may be the
// caller's input variables.
void MatVec(double x, double y, double z, const Matrix3& m, double& xOut, double& yOut,
            double& zOut);

// M := the rotation about axis 1 (x), 2 (y) or 3 (z) by angleDeg,
// counter-clockwise seen from the axis' positive end. Only axis mod 3 counts.
void RotationMatrix(uint8_t axis, double angleDeg, Matrix3& m);

// ViewMatrix := RotationMatrix(axis, angleDeg) * ViewMatrix.
void RotateView(uint8_t axis, double angleDeg);
