#pragma once
// The elementary functions the simulation uses, written out here rather than taken from the
// C library: glibc and the browser build's libm differ in the last bit of sin, cos, atan2,
// asin, acos and pow for some arguments, and one such bit is enough for the same seed to play
// another match. Each works in double with only +, -, *, / and sqrt (which IEEE arithmetic
// rounds the same everywhere; the build switches off fused multiply-adds) and rounds once to
// float, so it is as close as the library's and the same on every build. Rendering and the
// UI keep the library's functions: what they draw feeds nothing back.
namespace chomp::portable {

float sin(float radians);
float cos(float radians);
float atan2(float y, float x);
float asin(float x);  // x outside [-1, 1] is taken as the nearer end
float acos(float x);  // likewise
// x^y for x > 0; 0 for x == 0 and y > 0, 1 for y == 0; NaN for x < 0.
float pow(float x, float y);

}  // namespace chomp::portable
