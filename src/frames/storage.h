// How a frame is stored in an icon file: PNG, or a bitmap of 32, 8, 4 or 1 bits per pixel with its mask.
#pragma once

#include <span>
#include <string>

namespace tessarine::frames {

// How a frame is written into an icon file: a PNG entry of its pixels, or a bitmap of 32, 8, 4 or 1 bits
// per pixel with its 1-bit mask. The palette depths are made from the 32-bit picture when it is saved.
struct Storage {
    bool png = false;
    int bitsPerPixel = 32; // of the bitmap: 32, 8, 4 or 1; 32 for PNG
    bool dither = false; // palette depths, from 48 pixels up; smaller frames are never dithered
    bool standardColours = false; // 4 bits: the standard 16 colours rather than a palette of its own

    static Storage pngEntry() { return { true, 32, false, false }; }
    static Storage bitmap(int depth) { return { false, depth, false, false }; }
    bool hasPalette() const { return !png && bitsPerPixel <= 8; }
    // PNG, or a bitmap of a depth we write with only the options that depth has.
    bool isValid() const;
    bool operator==(const Storage&) const = default;
};

// The storage of a frame that was given none (made from a picture): a 32-bit bitmap, or PNG when the frame
// is at least pngFromWidth wide (0: never).
Storage defaultStorage(int width, int pngFromWidth);

// "PNG", "32-bit", "8-bit", "4-bit" or "1-bit".
std::string storageLabel(const Storage& storage);

// The bitmap depths tessarine-cli --depths and the Storage dialog offer, deepest first.
inline constexpr int kBitmapDepths[] = { 32, 8, 4, 1 };

// Frames up to this size get 8- and 4-bit copies from Add Legacy Copies: the sizes older Windows showed.
inline constexpr int kLegacyCopiesUpTo = 48;

} // namespace tessarine::frames
