// What keeps an icon from looking right where Windows shows it: the problems tessarine-cli --check and the
// Windows Preview report.
#pragma once

#include "check/windows_use.h"
#include "imaging/image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tessarine::check {

// A file above this many bytes should store its 256 frame as PNG.
inline constexpr std::uint64_t kLargeIconBytes = 1024 * 1024;

// Microsoft asks the outline to reach this contrast ratio on at least half of it.
inline constexpr double kMinOutlineContrast = 3.0;

struct CheckedFrame {
    const imaging::Image* picture = nullptr; // the frame's pixels; never null, outlives the check
    bool isPng = false; // stored as PNG rather than a bitmap
};

// One directory entry, as far as the duplicate check needs it.
struct CheckedEntry {
    imaging::PixelSize size;
    int bitsPerPixel = 32;
};

struct IconFacts {
    std::vector<CheckedFrame> frames; // what Windows chooses from: one per size
    std::vector<CheckedEntry> entries; // every entry of the file, in directory order
    std::uint64_t fileBytes = 0; // 0 when there is no file yet
};

enum class ProblemKind {
    MissingSize, // a size of kMinimumSizes is absent
    ScaledUp, // a place draws a frame larger than it is
    FullyTransparent,
    NotSquare,
    DuplicateEntry, // two or more entries of one size and depth
    LowContrast, // the outline is below kMinOutlineContrast against both taskbars on half of it or more
    LargeBitmap, // a file above kLargeIconBytes stores its 256 frame as a bitmap
};

struct Problem {
    ProblemKind kind = ProblemKind::MissingSize;
    imaging::PixelSize frame; // the frame concerned; for MissingSize the size that is absent
    int framePosition = -1; // in IconFacts::frames, when one frame is concerned
    PlaceUse use; // MissingSize: a place that asks for the size; ScaledUp: where it happens
    int bitsPerPixel = 0; // DuplicateEntry
    std::vector<int> entries; // DuplicateEntry: their directory positions
    int percent = 0; // LowContrast: the share of the outline that is too faint on both grounds
    std::uint64_t fileBytes = 0; // LargeBitmap
};

// Every problem, in this order: missing sizes, scaled-up places (table order), then per frame fully
// transparent, not square, low contrast; duplicate entries; a large file's 256 bitmap.
std::vector<Problem> checkIcon(const IconFacts& facts);

// The share of picture's outline, in percent, below kMinOutlineContrast on ground, when that is half of it
// or more: too faint there, as the LowContrast problem judges. nullopt for enough contrast or no outline.
std::optional<int> lowContrastOn(const imaging::Image& picture, imaging::Rgb ground);

// Relative luminance of a colour (sRGB, as WCAG defines it), 0 to 1.
double relativeLuminance(imaging::Rgb color);

// The WCAG contrast ratio of two colours, 1 to 21.
double contrastRatio(imaging::Rgb a, imaging::Rgb b);

} // namespace tessarine::check
