/*
 * Relative luminance and contrast ratio by the accessibility guidelines' formulas, a hexagon hue
 * angle, the distance between hues on a circle, and a grey test; only contrast builds on another
 * measure.
 */
#include "platform/skin-library/colour_math.h"

#include <algorithm>
#include <cmath>

namespace sorvelin::skin {
namespace {

double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(Rgb colour) {
  return 0.2126 * Linear(colour.r) + 0.7152 * Linear(colour.g) + 0.0722 * Linear(colour.b);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  // Black on white: (1 + 0.05) / (0 + 0.05) = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double HueDegrees(Rgb colour) {
  const double r = colour.r / 255.0;
  const double g = colour.g / 255.0;
  const double b = colour.b / 255.0;
  const double high = std::max({r, g, b});
  const double low = std::min({r, g, b});
  const double span = high - low;
  if (span <= 0.0) {
    return 0.0;
  }
  double hue = 0.0;
  if (high == r) {
    hue = std::fmod((g - b) / span, 6.0);
  } else if (high == g) {
    hue = (b - r) / span + 2.0;
  } else {
    hue = (r - g) / span + 4.0;
  }
  hue *= 60.0;
  // For (255,0,128) red is highest, (0 − 0.5) gives −0.5, times 60 is −30, returned as 330.
  return hue < 0.0 ? hue + 360.0 : hue;
}

double HueDistance(double a, double b) {
  const double d = std::fabs(std::fmod(a - b, 360.0));
  // HueDistance(10, 350): fmod(−340, 360) is −340, 340 after fabs, so 20.
  return d > 180.0 ? 360.0 - d : d;
}

bool IsGrey(Rgb colour) {
  const int high = std::max({colour.r, colour.g, colour.b});
  const int low = std::min({colour.r, colour.g, colour.b});
  return high - low <= 8;
}

}  // namespace sorvelin::skin
