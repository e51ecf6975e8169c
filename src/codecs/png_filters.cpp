#include "codecs/png_filters.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessarine::codecs {

namespace {

enum : std::uint8_t { kNone, kSub, kUp, kAverage, kPaeth };

int paethPredictor(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

void undoUp(std::uint8_t* row, const std::uint8_t* above, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
}

#if defined(__SSE2__)

// Sub, Average and Paeth chain each pixel to the one before it, but not a sample to the others of its
// pixel: so a pixel is one vector, carried from one step to the next.
template <std::size_t Bpp> __m128i load(const std::uint8_t* at)
{
    std::uint32_t word = 0;
    std::memcpy(&word, at, Bpp);
    return _mm_cvtsi32_si128(static_cast<int>(word));
}

template <std::size_t Bpp> void store(std::uint8_t* at, __m128i pixel)
{
    const auto word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pixel));
    std::memcpy(at, &word, Bpp);
}

template <std::size_t Bpp>
bool undoVectors(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t width)
{
    const std::size_t length = width * Bpp;
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero; // a: the pixel before, undone
    switch (filter) {
    case kNone:
        return true;
    case kSub:
        for (std::size_t i = 0; i < length; i += Bpp) {
            left = _mm_add_epi8(load<Bpp>(row + i), left);
            store<Bpp>(row + i, left);
        }
        return true;
    case kUp:
        undoUp(row, above, length);
        return true;
    case kAverage: {
        const __m128i ones = _mm_set1_epi8(1);
        for (std::size_t i = 0; i < length; i += Bpp) {
            const __m128i b = load<Bpp>(above + i);
            // floor((a + b) / 2): the rounded-up mean less the bit it rounded
            const __m128i mean
                = _mm_sub_epi8(_mm_avg_epu8(left, b), _mm_and_si128(_mm_xor_si128(left, b), ones));
            left = _mm_add_epi8(load<Bpp>(row + i), mean);
            store<Bpp>(row + i, left);
        }
        return true;
    }
    case kPaeth: {
        __m128i c = zero; // the pixel above the one before
        __m128i a = zero;
        for (std::size_t i = 0; i < length; i += Bpp) {
            const __m128i b = _mm_unpacklo_epi8(load<Bpp>(above + i), zero);
            const __m128i p = _mm_sub_epi16(b, c);
            const __m128i q = _mm_sub_epi16(a, c);
            const __m128i r = _mm_add_epi16(p, q);
            const __m128i pa = _mm_max_epi16(p, _mm_sub_epi16(zero, p));
            const __m128i pb = _mm_max_epi16(q, _mm_sub_epi16(zero, q));
            const __m128i pc = _mm_max_epi16(r, _mm_sub_epi16(zero, r));
            // a where pa <= pb and pa <= pc, else b where pb <= pc, else c
            const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
            const __m128i notB = _mm_cmpgt_epi16(pb, pc);
            const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
            const __m128i predicted = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
            left = _mm_add_epi8(load<Bpp>(row + i), _mm_packus_epi16(predicted, predicted));
            store<Bpp>(row + i, left);
            a = _mm_unpacklo_epi8(left, zero);
            c = b;
        }
        return true;
    }
    default:
        return false;
    }
}

#endif

} // namespace

bool undoPngFilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t width,
    std::size_t bytesPerPixel)
{
#if defined(__SSE2__)
    if (bytesPerPixel == 4)
        return undoVectors<4>(filter, row, above, width);
    if (bytesPerPixel == 3)
        return undoVectors<3>(filter, row, above, width);
#endif
    return undoPngFilterPlain(filter, row, above, width, bytesPerPixel);
}

bool undoPngFilterPlain(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t width,
    std::size_t bytesPerPixel)
{
    const std::size_t length = width * bytesPerPixel;
    const std::size_t bpp = bytesPerPixel;
    switch (filter) {
    case kNone:
        return true;
    case kSub:
        for (std::size_t i = bpp; i < length; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
        return true;
    case kUp:
        undoUp(row, above, length);
        return true;
    case kAverage:
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned left = i >= bpp ? row[i - bpp] : 0;
            row[i] = static_cast<std::uint8_t>(row[i] + ((left + above[i]) >> 1));
        }
        return true;
    case kPaeth:
        for (std::size_t i = 0; i < length; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int upperLeft = i >= bpp ? above[i - bpp] : 0;
            row[i] = static_cast<std::uint8_t>(row[i] + paethPredictor(left, above[i], upperLeft));
        }
        return true;
    default:
        return false;
    }
}

} // namespace tessarine::codecs
