// Crisp edges: placing a picture on a small pixel grid so that its hard edges fall on whole pixels.
#pragma once

#include "imaging/image.h"

#include <functional>
#include <span>

namespace tessarine::imaging {

enum class Axis { X, Y };

// How sharp an image's edges are along one axis: the sum, over pixels next to each other along it, of the
// squared differences of their premultiplied channels. A step of height h lying on the grid scores h^2;
// the same step split over two pixels at fractions f and 1 - f scores h^2 (f^2 + (1 - f)^2), least at a
// half. So among placements of one picture the largest score has the most edges on whole pixels, while a
// soft gradient scores nearly the same in every placement.
double edgeEnergy(const Image& image, Axis axis);

// A shift of the picture on the target grid, in target pixels, each within -0.5..0.5.
struct SubPixelOffset {
    double x = 0;
    double y = 0;
};

struct CrispPlacement {
    Image image;
    SubPixelOffset offset;
};

// Steps tried on each axis, in target pixels, nearest to no shift first.
inline constexpr double kCrispSteps[] = { 0, 0.125, -0.125, 0.25, -0.25, 0.375, -0.375, 0.5, -0.5 };

// The sharpest of render's pictures by edgeEnergy: first across shifts along x (y at 0), then along y at
// the x chosen, each from kCrispSteps. A shift wins only by a clear margin over a smaller one, so a picture
// with no hard edges stays where it was. render gives the picture shifted by an offset (null on failure).
CrispPlacement sharpestPlacement(const std::function<Image(SubPixelOffset)>& render);

// How far sharpening moves a pixel: this fraction of its difference from the mean of its 3 x 3
// neighbourhood, and never past the neighbour it moves towards.
inline constexpr double kSharpenAmount = 0.5;

// image sharpened lightly without a halo: each pixel moves, in premultiplied RGBA, towards the one of its
// eight neighbours that lies furthest away from their mean, by kSharpenAmount of its own distance from the
// mean. Each result is a blend of the pixel and one neighbour, so no channel leaves their range (no
// lighter or darker ring), a one-colour shape keeps its colour, and between two colours every pixel stays
// between them.
Image sharpenedLightly(const Image& image);

// What Crisp edges makes of a picture: the sharpest placement, sharpened lightly.
Image crispPicture(const std::function<Image(SubPixelOffset)>& render);

} // namespace tessarine::imaging
