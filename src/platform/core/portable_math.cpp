#include "platform/core/portable_math.hpp"

#include <cmath>
#include <limits>

namespace chomp::portable {

namespace {

constexpr double kPi = 3.14159265358979323846;
// pi/2 in three parts, each with trailing zero bits, so k * part is exact for the k that a
// float argument gives (Cody and Waite's reduction).
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050650619224932e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;
constexpr double kLn2Hi = 6.93147180369123816490e-01;  // ln 2 with trailing zero bits
constexpr double kLn2Lo = 1.90821492927058770002e-10;

// Taylor series on |r| <= pi/4: the last term left out is below 1e-17 of the result.
double sinPoly(double r) {
    double r2 = r * r, term = r, sum = r;
    for (int n = 2; n <= 16; n += 2) {
        term = -term * r2 / double(n * (n + 1));
        sum += term;
    }
    return sum;
}
double cosPoly(double r) {
    double r2 = r * r, term = 1, sum = 1;
    for (int n = 1; n <= 15; n += 2) {
        term = -term * r2 / double(n * (n + 1));
        sum += term;
    }
    return sum;
}

// r = x - k * pi/2, with k's remainder mod 4 in `quadrant`.
double reduce(double x, int& quadrant) {
    double k = std::nearbyint(x * (2 / kPi));
    quadrant = int(std::fmod(k, 4.0));
    if (quadrant < 0) quadrant += 4;
    return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

// sin(x + turns * pi/2): cos is sin a quarter turn on.
double sinTurned(double x, int turns) {
    int q;
    double r = reduce(x, q);
    switch ((q + turns) & 3) {
        case 0:
            return sinPoly(r);
        case 1:
            return cosPoly(r);
        case 2:
            return -sinPoly(r);
        default:
            return -cosPoly(r);
    }
}

// atan for x >= 0: two halvings, atan(x) = 2 atan(x / (1 + sqrt(1 + x^2))), bring x below
// tan(pi/16) < 0.2, where the series' left-out terms are below 1e-17.
double atanPositive(double x) {
    if (x > 1) return kPi / 2 - atanPositive(1 / x);
    for (int i = 0; i < 2; ++i) x = x / (1 + std::sqrt(1 + x * x));
    double x2 = x * x, power = x, sum = x;
    for (int n = 3; n <= 23; n += 2) {
        power *= -x2;
        sum += power / double(n);
    }
    return 4 * sum;
}

double atan2D(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    if (y == 0) {
        if (std::signbit(x)) return std::signbit(y) ? -kPi : kPi;
        return y;  // +0 or -0
    }
    if (x == 0) return y > 0 ? kPi / 2 : -kPi / 2;
    if (std::isinf(x) || std::isinf(y)) return std::atan2(y, x);  // exact multiples of pi/4
    double a = atanPositive(std::fabs(y) / std::fabs(x));
    if (x < 0) a = kPi - a;
    return y < 0 ? -a : a;
}

// ln x for finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), then
// ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172.
double logD(double x) {
    int e;
    double m = std::frexp(x, &e);  // [0.5, 1)
    if (m < 0.70710678118654752440) {
        m *= 2;
        --e;
    }
    double s = (m - 1) / (m + 1), s2 = s * s, power = s, sum = s;
    for (int n = 3; n <= 25; n += 2) {
        power *= s2;
        sum += power / double(n);
    }
    return (double(e) * kLn2Hi + 2 * sum) + double(e) * kLn2Lo;
}

// e^x: x = k ln 2 + r, |r| <= ln 2 / 2, Taylor series for e^r, then scaled by 2^k.
double expD(double x) {
    if (x > 709) return std::numeric_limits<double>::infinity();
    if (x < -745) return 0;
    double k = std::nearbyint(x / 0.69314718055994530942);
    double r = (x - k * kLn2Hi) - k * kLn2Lo;
    double term = 1, sum = 1;
    for (int n = 1; n <= 15; ++n) {
        term *= r / double(n);
        sum += term;
    }
    return std::ldexp(sum, int(k));
}

}  // namespace

float sin(float radians) {
    if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
    return float(sinTurned(radians, 0));
}

float cos(float radians) {
    if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
    return float(sinTurned(radians, 1));
}

float atan2(float y, float x) {
    return float(atan2D(y, x));
}

float asin(float x) {
    if (std::isnan(x)) return x;
    double d = x < -1 ? -1.0 : x > 1 ? 1.0 : double(x);
    return float(atan2D(d, std::sqrt((1 - d) * (1 + d))));
}

float acos(float x) {
    if (std::isnan(x)) return x;
    double d = x < -1 ? -1.0 : x > 1 ? 1.0 : double(x);
    return float(atan2D(std::sqrt((1 - d) * (1 + d)), d));
}

float pow(float x, float y) {
    if (y == 0) return 1;
    if (std::isnan(x) || std::isnan(y) || x < 0) return std::numeric_limits<float>::quiet_NaN();
    if (x == 0) return y > 0 ? 0.0f : std::numeric_limits<float>::infinity();
    if (x == 1) return 1;
    if (std::isinf(x) || std::isinf(y)) return std::pow(x, y);  // 0, 1 or infinity exactly
    return float(expD(double(y) * logD(x)));
}

}  // namespace chomp::portable
