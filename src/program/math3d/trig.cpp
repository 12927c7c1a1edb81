#include "program/math3d/trig.h"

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

// x = k * pi/2 + r with |r| about pi/4 at most where x * 2/pi is worked
// out closely enough, that is where |x| is below about 2^45 (see Reduced);
// k comes back too. Each product k * (a part of pi/2) is exact, and x less
// the first of them is exact too (the two are within a factor of two).
Dd Reduce(Dd x, double& k) {
  k = std::nearbyint(x.hi * kTwoOverPi);
  if (k == 0.0) return x;
  const Dd p1 = TwoProduct(k, kHalfPi[0]);
  Dd r = {x.hi - p1.hi, 0.0};
  r = Add(r, Dd{x.lo, 0.0});
  r = Add(r, Dd{-p1.lo, 0.0});
  for (int i = 1; i < 4; ++i) r = Add(r, Neg(TwoProduct(k, kHalfPi[i])));
  return r;
}

// k's last two bits (k is whole and below 2^61 in size).
int Quadrant(double k) {
  return static_cast<int>(static_cast<int64_t>(k) & 3);
}

// The widest reduced argument the series are summed for.
constexpr double kMaxReduced = 0.8;

// x = k * pi/2 + r with |r| at most a little over pi/4, and k's quadrant.
// Up to about 2^45 one reduction gives that. Beyond, k = x * 2/pi rounded
// can be off by more than one: from 2^53 on k is a double with no room for
// its last bits, and the rounding of x * 2/pi alone moves it. The r left is
// then a few times pi/2 wide, and a second reduction takes the rest; its
// parts are exact as the first one's are, so r stays as close as before.
Dd Reduced(double x, double& k, int& quadrant) {
  Dd r = Reduce({x, 0.0}, k);
  quadrant = Quadrant(k);
  if (std::fabs(r.hi) > kMaxReduced) {
    double more = 0.0;
    r = Reduce(r, more);
    quadrant = (quadrant + Quadrant(more)) & 3;
  }
  return r;
}

Dd SinDd(Dd x) {
  double k = 0.0;
  const Dd r = Reduce(x, k);
  const int quadrant = Quadrant(k);
  switch (quadrant) {
    case 0: return SinSeries(r);
    case 1: return CosSeries(r);
    case 2: return Neg(SinSeries(r));
    default: return Neg(CosSeries(r));
  }
}

Dd CosDd(Dd x) {
  double k = 0.0;
  const Dd r = Reduce(x, k);
  const int quadrant = Quadrant(k);
  switch (quadrant) {
    case 0: return CosSeries(r);
    case 1: return Neg(SinSeries(r));
    case 2: return Neg(CosSeries(r));
    default: return SinSeries(r);
  }
}

// Beyond this the reduction's parts of pi/2 no longer carry enough bits
// (trig_test.cpp checks arguments up to it and at it).
constexpr double kMaxArgument = 0x1p60;
// Below this sin x rounds to x and cos x to 1.
constexpr double kTiny = 0x1p-27;

// The quick way first: the series' leading terms in double-doubles, the
// small rest in doubles, with a bound on the error of the whole. Where both
// ends of the bound round to the same double, that is the nearest one to the
// true value; otherwise (about one argument in a thousand) the whole series
// in double-doubles decides.
double Tail(const Dd (&c)[kTerms], int from, double r2) {
  double sum = c[kTerms - 1].hi;
  for (int j = kTerms - 2; j >= from; --j) sum = c[j].hi + sum * r2;
  return sum;
}

bool RoundsSafely(Dd value, double tail, double k, double& out) {
  const double error = std::fabs(tail) * 0x1p-45 + std::fabs(value.hi) * 0x1p-98 +
                       std::fabs(k) * 0x1p-150 + 0x1p-1060;
  const double up = value.hi + (value.lo + error);
  const double down = value.hi + (value.lo - error);
  out = up;
  return up == down;
}

// sin r = r - r^3/3! + r^5/5! in double-doubles, + r^7 (1/7! - ...) in doubles.
bool QuickSin(Dd r, double k, double& out) {
  const Coefficients& c = SeriesCoefficients();
  const Dd r2 = Mul(r, r);
  const Dd r3 = Mul(r2, r);
  const Dd r5 = Mul(r3, r2);
  const Dd lead = Add(Add(r, Mul(r3, c.sine[1])), Mul(r5, c.sine[2]));
  const double tail = r5.hi * r2.hi * Tail(c.sine, 3, r2.hi);
  return RoundsSafely(Add(lead, Dd{tail, 0.0}), tail, k, out);
}

// cos r = 1 - r^2/2! + r^4/4! - r^6/6! in double-doubles, + r^8 (...) in doubles.
bool QuickCos(Dd r, double k, double& out) {
  const Coefficients& c = SeriesCoefficients();
  const Dd r2 = Mul(r, r);
  const Dd r4 = Mul(r2, r2);
  const Dd r6 = Mul(r4, r2);
  const Dd lead =
      Add(Add(Add(Dd{1.0, 0.0}, Mul(r2, c.cosine[1])), Mul(r4, c.cosine[2])), Mul(r6, c.cosine[3]));
  const double tail = r6.hi * r2.hi * Tail(c.cosine, 4, r2.hi);
  return RoundsSafely(Add(lead, Dd{tail, 0.0}), tail, k, out);
}

// sin r or cos r, rounded once, with the sign of the quadrant.
double Rounded(Dd r, double k, int quadrant) {
  const bool useCos = quadrant % 2 == 1;
  double value = 0.0;
  if (!(useCos ? QuickCos(r, k, value) : QuickSin(r, k, value))) {
    const Dd exact = useCos ? CosSeries(r) : SinSeries(r);
    value = exact.hi + exact.lo;
  }
  return quadrant >= 2 ? -value : value;
}

bool Ordinary(double x) {
  return std::isfinite(x) && std::fabs(x) <= kMaxArgument;
}

// The C library's answer where the own one has none; never for the program.
double Outside(double x, bool cosine) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  return cosine ? std::cos(x) : std::sin(x);
}

}  // namespace

double Sin(double x) {
  if (!Ordinary(x)) return Outside(x, false);
  if (std::fabs(x) < kTiny) return x;
  double k = 0.0;
  int quadrant = 0;
  const Dd r = Reduced(x, k, quadrant);
  return Rounded(r, k, quadrant);
}

double Cos(double x) {
  if (!Ordinary(x)) return Outside(x, true);
  if (std::fabs(x) < kTiny) return 1.0;
  double k = 0.0;
  int quadrant = 0;
  const Dd r = Reduced(x, k, quadrant);
  return Rounded(r, k, (quadrant + 1) % 4);  // cos x = sin(x + pi/2)
}

void SinCos(double x, double& sine, double& cosine) {
  if (!Ordinary(x) || std::fabs(x) < kTiny) {
    sine = Sin(x);
    cosine = Cos(x);
    return;
  }
  double k = 0.0;
  int quadrant = 0;
  const Dd r = Reduced(x, k, quadrant);
  sine = Rounded(r, k, quadrant);
  cosine = Rounded(r, k, (quadrant + 1) % 4);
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
