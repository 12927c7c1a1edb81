#include "math3d/trig.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A double-double: the unevaluated sum hi + lo, |lo| at most half an ulp of hi.
struct Dd {
  double hi = 0.0;
  double lo = 0.0;
};

Dd TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double err = (a - (s - bb)) + (b - bb);
  return {s, err};
}

Dd QuickTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Veltkamp's split: a = hi + lo, each half fitting 26 bits, so that their
// products are exact (no fused multiply-add is assumed).
void Split(double a, double& hi, double& lo) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double t = kSplitter * a;
  hi = t - (t - a);
  lo = a - hi;
}

// Dekker's exact product.
Dd TwoProduct(double a, double b) {
  const double p = a * b;
  double ah = 0.0;
  double al = 0.0;
  double bh = 0.0;
  double bl = 0.0;
  Split(a, ah, al);
  Split(b, bh, bl);
  const double err = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, err};
}

Dd Add(Dd a, Dd b) {
  Dd s = TwoSum(a.hi, b.hi);
  const Dd t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = QuickTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return QuickTwoSum(s.hi, s.lo);
}

Dd Neg(Dd a) {
  return {-a.hi, -a.lo};
}

Dd Mul(Dd a, Dd b) {
  Dd p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return QuickTwoSum(p.hi, p.lo);
}

Dd MulD(Dd a, double b) {
  Dd p = TwoProduct(a.hi, b);
  p.lo += a.lo * b;
  return QuickTwoSum(p.hi, p.lo);
}

Dd Div(Dd a, Dd b) {
  const double q1 = a.hi / b.hi;
  Dd r = Add(a, Neg(MulD(b, q1)));
  const double q2 = r.hi / b.hi;
  r = Add(r, Neg(MulD(b, q2)));
  const double q3 = r.hi / b.hi;
  return Add(QuickTwoSum(q1, q2), Dd{q3, 0.0});
}

// pi/2 as four doubles, each the next 53 bits of it.
constexpr double kHalfPi[4] = {1.5707963267948966e+00, 6.123233995736766e-17,
                               -1.4973849048591698e-33, 5.562271104316826e-50};
constexpr double kTwoOverPi = 0.6366197723675814;

// The series' coefficients as double-doubles: (-1)^j / (2j+1)! for sin,
// (-1)^j / (2j)! for cos, j = 0..kTerms - 1. With |r| under 0.8 the first
// term left out is below 2^-120 of the sum.
constexpr int kTerms = 20;
struct Coefficients {
  Dd sine[kTerms];
  Dd cosine[kTerms];
  Coefficients() {
    Dd inverse = {1.0, 0.0};  // 1/n!
    for (int n = 0; n < 2 * kTerms; ++n) {
      if (n > 0) inverse = Div(inverse, Dd{static_cast<double>(n), 0.0});
      const int j = n / 2;
      const Dd term = j % 2 == 0 ? inverse : Neg(inverse);
      (n % 2 == 0 ? cosine : sine)[j] = term;
    }
  }
};

const Coefficients& SeriesCoefficients() {
  static const Coefficients table;
  return table;
}

Dd Horner(const Dd (&c)[kTerms], Dd r2) {
  Dd sum = c[kTerms - 1];
  for (int j = kTerms - 2; j >= 0; --j) sum = Add(c[j], Mul(sum, r2));
  return sum;
}

// sin and cos of r, |r| up to a little over pi/4, by their series.
Dd SinSeries(Dd r) {
  return Mul(Horner(SeriesCoefficients().sine, Mul(r, r)), r);
}

Dd CosSeries(Dd r) {
  return Horner(SeriesCoefficients().cosine, Mul(r, r));
}

// x = k * pi/2 + r with |r| about pi/4 at most; k's last two bits come back
// in `quadrant`. Each product k * (a part of pi/2) is exact, and x less the
// first of them is exact too (the two are within a factor of two).
Dd Reduce(Dd x, int& quadrant) {
  const double k = std::nearbyint(x.hi * kTwoOverPi);
  quadrant = static_cast<int>(std::fmod(k, 4.0));
  if (quadrant < 0) quadrant += 4;
  if (k == 0.0) return x;
  const Dd p1 = TwoProduct(k, kHalfPi[0]);
  Dd r = {x.hi - p1.hi, 0.0};
  r = Add(r, Dd{x.lo, 0.0});
  r = Add(r, Dd{-p1.lo, 0.0});
  for (int i = 1; i < 4; ++i) r = Add(r, Neg(TwoProduct(k, kHalfPi[i])));
  return r;
}

Dd SinDd(Dd x) {
  int quadrant = 0;
  const Dd r = Reduce(x, quadrant);
  switch (quadrant) {
    case 0: return SinSeries(r);
    case 1: return CosSeries(r);
    case 2: return Neg(SinSeries(r));
    default: return Neg(CosSeries(r));
  }
}

Dd CosDd(Dd x) {
  int quadrant = 0;
  const Dd r = Reduce(x, quadrant);
  switch (quadrant) {
    case 0: return CosSeries(r);
    case 1: return Neg(SinSeries(r));
    case 2: return Neg(CosSeries(r));
    default: return SinSeries(r);
  }
}

// Beyond this the reduction's parts of pi/2 no longer carry enough bits.
constexpr double kMaxArgument = 0x1p60;
// Below this sin x rounds to x and cos x to 1.
constexpr double kTiny = 0x1p-27;

}  // namespace

double Sin(double x) {
  if (!std::isfinite(x) || std::fabs(x) > kMaxArgument) {
    return std::isfinite(x) ? std::sin(x) : std::numeric_limits<double>::quiet_NaN();
  }
  if (std::fabs(x) < kTiny) return x;
  const Dd s = SinDd({x, 0.0});
  return s.hi + s.lo;
}

double Cos(double x) {
  if (!std::isfinite(x) || std::fabs(x) > kMaxArgument) {
    return std::isfinite(x) ? std::cos(x) : std::numeric_limits<double>::quiet_NaN();
  }
  if (std::fabs(x) < kTiny) return 1.0;
  const Dd c = CosDd({x, 0.0});
  return c.hi + c.lo;
}

// The angle whose tangent is x, by Newton's method on sin t - x cos t = 0:
// from a rough start, three steps in doubles and two in double-doubles.
double ArcTan(double x) {
  if (std::isnan(x)) return x;
  if (x == 0.0 || std::fabs(x) < kTiny) return x;
  const bool negative = x < 0.0;
  const double a = std::fabs(x);
  // Here pi/2 - 1/a rounds to pi/2, infinity included.
  if (a > kMaxArgument) return negative ? -kHalfPi[0] : kHalfPi[0];
  // Above 1 the angle is pi/2 less that of 1/a; both are worked out through
  // the tangent of the smaller angle.
  const bool inverted = a > 1.0;
  const Dd t = inverted ? Div(Dd{1.0, 0.0}, Dd{a, 0.0}) : Dd{a, 0.0};
  Dd angle = {t.hi / (1.0 + 0.28 * t.hi * t.hi), 0.0};
  for (int step = 0; step < 5; ++step) {
    const Dd s = SinDd(angle);
    const Dd c = CosDd(angle);
    // f = s - t c, f' = c + t s; angle -= f / f'.
    const Dd f = Add(s, Neg(Mul(t, c)));
    const Dd slope = Add(c, Mul(t, s));
    if (step < 3) {
      angle = {angle.hi - f.hi / slope.hi, 0.0};
    } else {
      angle = Add(angle, Neg(Div(f, slope)));
    }
  }
  if (inverted) angle = Add(Dd{kHalfPi[0], kHalfPi[1]}, Neg(angle));
  const double result = angle.hi + angle.lo;
  return negative ? -result : result;
}
