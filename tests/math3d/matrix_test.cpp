/*
 * These tests check the 3x3 matrix helpers and the global view matrix against hand-worked rows and
 * vectors. Apply and Rotation wrap the out-parameter calls MatVec and RotationMatrix so results
 * can be nested in expectations. Results that must come from the same arithmetic are compared
 * exactly through e; geometric results go through ExpectNear. The RotateView tests share the
 * global ViewMatrix, so their fixture sets it before each test and resets it afterwards.
 */
#include "program/math3d/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "program/math3d/camera.h"

namespace {

// Wide enough for a quarter turn: the conversion's constant falls short of pi by about 1.5e-12, so
// cos(90 degrees) comes out near 7.5e-13 instead of 0.
constexpr double kNear = 1e-12;

Vector3 Apply(const Matrix3& m, Vector3 v) {
  Vector3 out;
  MatVec(v.x, v.y, v.z, m, out.x, out.y, out.z);
  return out;
}

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kNear);
  EXPECT_NEAR(actual.y, expected.y, kNear);
  EXPECT_NEAR(actual.z, expected.z, kNear);
}

// A tolerance of 0.0 demands equal values but still accepts -0.0 for 0.0, which matters for the -s
// entries at angle zero.
void ExpectNear(const Matrix3& actual, const Matrix3& expected, double tolerance = kNear) {
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 3; ++column) {
      EXPECT_NEAR(actual(row, column), expected(row, column), tolerance)
          << "at [" << row << ", " << column << "]";
    }
  }
}

Matrix3 Rotation(uint8_t axis, double angleDeg) {
  Matrix3 m;
  RotationMatrix(axis, angleDeg, m);
  return m;
}

// A matrix written row by row means what it says: (row, column) from 1, and
// MatVec takes each row times the column vector.
TEST(Matrix3Test, WrittenRowsAndIndicesMeanTheMathematicalMatrix) {
  const Matrix3 m{{1, 2, 3,  //
                   4, 5, 6,  //
                   7, 8, 9}};
  EXPECT_EQ(m(1, 2), 2.0);
  EXPECT_EQ(m(2, 1), 4.0);
  EXPECT_EQ(m(3, 3), 9.0);
  // A unit vector picks out a column, so swapped rows and columns would show. The mixed vector
  // gives 1+2-3=0, 4+5-6=3 and 7+8-9=6.
  ExpectNear(Apply(m, {1, 0, 0}), {1, 4, 7});
  ExpectNear(Apply(m, {0, 0, 1}), {3, 6, 9});
  ExpectNear(Apply(m, {1, 1, -1}), {0, 3, 6});
  // A default Matrix3 must start as all zeros: only the one element set below may contribute.
  Matrix3 n;
  n(2, 3) = 5.0;
  ExpectNear(Apply(n, {0, 0, 1}), {0, 5, 0});
  ExpectNear(Apply(n, {1, 1, 0}), {0, 0, 0});
}

// Each axis' matrix element by element, with c and s of the same conversion.
TEST(RotationMatrixTest, PlacesCosineAndSineForEachAxis) {
  const double angleDeg = 30.0;
  // Multiply first, then divide, with this very constant: the elements are compared exactly below,
  // so a different rounding in the last bit would fail.
  const double radians = (angleDeg * 3.14159265358830) / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  const Matrix3 expected[3] = {
      {{1, 0, 0,   //
        0, c, -s,  //
        0, s, c}},
      {{c, 0, s,  //
        0, 1, 0,  //
        -s, 0, c}},
      {{c, -s, 0,  //
        s, c, 0,   //
        0, 0, 1}},
  };
  for (uint8_t axis = 1; axis <= 3; ++axis) {
    SCOPED_TRACE(static_cast<int>(axis));
    EXPECT_EQ(Rotation(axis, angleDeg).e, expected[axis - 1].e);
  }
}

TEST(RotationMatrixTest, TurnsCounterClockwiseSeenFromTheAxisEnd) {
  struct Case {
    uint8_t axis;
    Vector3 in;
    Vector3 out;
  };
  const Case cases[] = {
      // axis  turns      to
      {3, {1, 0, 0}, {0, 1, 0}},   // x to y
      {3, {0, 1, 0}, {-1, 0, 0}},  // y to -x
      {1, {0, 1, 0}, {0, 0, 1}},   // y to z
      {1, {0, 0, 1}, {0, -1, 0}},  // z to -y
      {2, {0, 0, 1}, {1, 0, 0}},   // z to x
      {2, {1, 0, 0}, {0, 0, -1}},  // x to -z
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.axis));
    ExpectNear(Apply(Rotation(c.axis, 90.0), c.in), c.out);
  }
}

TEST(RotationMatrixTest, CountsOnlyTheAxisModuloThree) {
  struct Case {
    uint8_t axis;
    uint8_t same;
  };
  // Multiples of three, 0 and 255 included, act as axis 3. For the others the remainder is the
  // axis: 254 = 3 * 84 + 2 gives 2.
  const Case cases[] = {{0, 3}, {4, 1}, {5, 2}, {6, 3}, {254, 2}, {255, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.axis));
    EXPECT_EQ(Rotation(c.axis, 40.0).e, Rotation(c.same, 40.0).e);
  }
}

TEST(RotationMatrixTest, ZeroAngleIsTheIdentity) {
  for (uint8_t axis = 1; axis <= 3; ++axis) ExpectNear(Rotation(axis, 0.0), IdentityMatrix, 0.0);
}

TEST(MatVecTest, IdentityReturnsItsInputAndOutputsMayBeTheInputs) {
  double x = 3.5, y = -2.25, z = 7.0;
  MatVec(x, y, z, IdentityMatrix, x, y, z);
  EXPECT_EQ(x, 3.5);
  EXPECT_EQ(y, -2.25);
  EXPECT_EQ(z, 7.0);

  // Axis 2 mixes x and z: the new z needs the old x, so a MatVec that stored x before reading all
  // its inputs would fail here.
  const Matrix3 m = Rotation(2, 33.0);
  const Vector3 separate = Apply(m, {1.0, 2.0, 3.0});
  x = 1.0, y = 2.0, z = 3.0;
  MatVec(x, y, z, m, x, y, z);
  EXPECT_EQ(x, separate.x);
  EXPECT_EQ(y, separate.y);
  EXPECT_EQ(z, separate.z);
}

// The factors do not commute: element (1, 1) is 4 for a_ * b_ but 9 for b_ * a_. Whole numbers
// keep the products exact.
class MatMulTest : public ::testing::Test {
 protected:
  const Matrix3 a_{{1, 2, 3,  //
                    4, 5, 6,  //
                    7, 8, 10}};
  const Matrix3 b_{{2, 0, 1,  //
                    1, 3, 0,  //
                    0, 1, 4}};
};

TEST_F(MatMulTest, PutsTheFirstFactorOnTheLeft) {
  Matrix3 c;
  MatMul(a_, b_, c);
  const Matrix3 expected{{4, 9, 13,    //
                          13, 21, 28,  //
                          22, 34, 47}};
  EXPECT_EQ(c.e, expected.e);
}

TEST_F(MatMulTest, OutputMayBeEitherInput) {
  Matrix3 separate;
  MatMul(a_, b_, separate);
  Matrix3 a = a_;
  // Writing the result in place too early would spoil later sums: with a(1, 1) already 4, element
  // (1, 3) would become 16 instead of 13.
  MatMul(a, b_, a);
  EXPECT_EQ(a.e, separate.e);
  Matrix3 b = b_;
  MatMul(a_, b, b);
  EXPECT_EQ(b.e, separate.e);
}

class RotateViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMath3dState();
    ViewMatrix = IdentityMatrix;
  }
  void TearDown() override { ResetMath3dState(); }
};

// RotateView multiplies the new rotation onto the left of ViewMatrix. Here y goes to z about axis
// 1, and axis 3 then leaves z alone.
TEST_F(RotateViewTest, NewRotationActsAfterTheEarlierOnes) {
  RotateView(1, 90.0);
  RotateView(3, 90.0);
  Matrix3 r3r1;
  MatMul(Rotation(3, 90.0), Rotation(1, 90.0), r3r1);
  EXPECT_EQ(ViewMatrix.e, r3r1.e);
  ExpectNear(Apply(ViewMatrix, {0, 1, 0}), {0, 0, 1});

  Matrix3 r1r3;  // the other order would send it elsewhere
  MatMul(Rotation(1, 90.0), Rotation(3, 90.0), r1r3);
  ExpectNear(Apply(r1r3, {0, 1, 0}), {-1, 0, 0});
}

TEST_F(RotateViewTest, NegatedAngleTakesTheTurnBack) {
  RotateView(1, 25.0);
  RotateView(2, -70.0);
  // The start is a view already turned about two axes, not the identity. Each pass is compared
  // with this same copy, so rounding left by earlier passes counts too.
  const Matrix3 before = ViewMatrix;
  for (double angleDeg : {5.0, -37.5, 90.0, 450.0, 1234.5}) {
    SCOPED_TRACE(angleDeg);
    RotateView(3, angleDeg);
    RotateView(3, -angleDeg);
    ExpectNear(ViewMatrix, before);
  }
}

}  // namespace
