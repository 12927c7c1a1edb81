/*
 * Builds rotations about single axes and gathers them in one shared matrix. RotateView multiplies
 * each new turn in from the left, so it acts after the earlier ones and about the fixed axes, not
 * about axes already turned.
 */
#include "program/math3d/matrix.h"

#include "program/math3d/trig.h"

Matrix3 ViewMatrix{};

void MatMul(Matrix3 a, Matrix3 b, Matrix3& c) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= 3; ++k) sum = a(i, k) * b(k, j) + sum;
      c(i, j) = sum;
    }
  }
}

void MatVec(double x, double y, double z, const Matrix3& m, double& xOut, double& yOut,
            double& zOut) {
  xOut = (m(1, 1) * x + m(1, 2) * y) + m(1, 3) * z;
  yOut = (m(2, 1) * x + m(2, 2) * y) + m(2, 3) * z;
  zOut = (m(3, 1) * x + m(3, 2) * y) + m(3, 3) * z;
}

void RotationMatrix(uint8_t axis, double angleDeg, Matrix3& m) {
  const double radians = (angleDeg * Pi) / 180.0;
  double s = 0.0;
  double c = 0.0;
  SinCos(radians, s, c);
  m = IdentityMatrix;
  // The two other axes, in cyclic order x -> y -> z -> x.
  const int a = (axis % 3) + 1;
  const int b = ((axis + 1) % 3) + 1;
  // Axis 2 gives a = 3 and b = 1, so m(3, 1) = -s and m(1, 3) = s.
  m(a, a) = c;
  m(b, b) = c;
  m(a, b) = -s;
  m(b, a) = s;
}

void RotateView(uint8_t axis, double angleDeg) {
  Matrix3 r;
  RotationMatrix(axis, angleDeg, r);
  MatMul(r, ViewMatrix, ViewMatrix);
}
