// Colour measures used to keep skinned text legible: relative luminance and contrast ratio as
// the Web Content Accessibility Guidelines define them, and hue for grouping colours by family.
#pragma once

#include "platform/skin-library/skin_format.h"

namespace sorvelin::skin {

// Relative luminance, 0 for black to 1 for white.
double RelativeLuminance(Rgb colour);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(Rgb a, Rgb b);
// Hue angle in degrees, 0 to below 360; 0 for greys.
double HueDegrees(Rgb colour);
// The smaller angle between two hues, 0 to 180.
double HueDistance(double a, double b);
// True for black, white and greys: colours whose channels differ by at most a few steps.
bool IsGrey(Rgb colour);

}  // namespace sorvelin::skin
