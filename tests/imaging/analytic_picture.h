// A picture defined by formulas (soft-edged shapes, partial alpha), drawn at any size by area coverage, to
// judge resampling against: scaling it down should look like drawing it directly at the small size.
#pragma once

#include "imaging/image.h"
#include "imaging/resample.h"

namespace tessarine::test {

inline constexpr int kAnalyticSourceSide = 1024;

// The sizes Windows uses for icons.
inline constexpr imaging::PixelSize kStandardIconSizes[] = { { 16, 16 }, { 20, 20 }, { 24, 24 }, { 32, 32 },
    { 40, 40 }, { 48, 48 }, { 64, 64 }, { 96, 96 }, { 128, 128 }, { 256, 256 } };

// The picture drawn at side x side, each pixel the mean of samplesPerAxis^2 premultiplied samples.
imaging::Image drawAnalyticPicture(int side, int samplesPerAxis);

// The source that gets scaled: 1024 x 1024, 4 x 4 samples a pixel (the softest edge spans 3 pixels).
imaging::Image analyticSource();

// The picture drawn directly at side x side with 16 x 16 samples a pixel.
imaging::Image analyticDirect(int side);

// Peak signal-to-noise ratio in dB over all four channels of the premultiplied pixels (colour * alpha / 255),
// so the colour of transparent pixels does not count. Both images must have the same size.
double premultipliedPsnr(const imaging::Image& a, const imaging::Image& b);

} // namespace tessarine::test
