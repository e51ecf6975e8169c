// PNG decoder over libpng: every colour type and bit depth to 8-bit BGRA, pixels as stored (no gamma).
#include "codecs/decoders.h"
#include "imaging/bytes.h"
#include "imaging/dimensions.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace tessarine::codecs {
namespace {

// libpng's progressive-reader and error pointer. Plain C data: libpng longjmps across the frames that
// see it.
struct PngSource {
    std::int64_t maxWidth;
    std::int64_t maxHeight;
    std::int64_t maxPixels;
    png_bytepp rows; // the image's rows, set once the header has been judged
    png_uint_32 height;
    bool headerRead;
    bool tooLarge;
    char message[160];
};

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) { }

struct PngReadDeleter {
    void operator()(png_structp png) const { png_destroy_read_struct(&png, nullptr, nullptr); }
};

struct PngInfoDeleter {
    png_structp png;
    void operator()(png_infop info) const { png_destroy_info_struct(png, &info); }
};

// Bytes fed to libpng at a time: after each block we stop if the picture is complete, so a stream that
// inflates far beyond its rows (a zlib bomb) costs no more than its rows.
constexpr png_size_t kFeedBlock = 64 * 1024;

// Judges the size before libpng allocates a row, sets the transformations, then pauses the reader so
// that the caller can make the image before any row arrives.
void onInfo(png_structp png, png_infop info)
{
    auto* source = static_cast<PngSource*>(png_get_progressive_ptr(png));
    source->headerRead = true;
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width > source->maxWidth || height > source->maxHeight
        || std::int64_t { width } * height > source->maxPixels) {
        source->tooLarge = true;
        png_error(png, "image larger than the limit");
    }
    png_set_expand(png); // palettes to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png); // rounds to nearest, where strip_16 would truncate
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    (void)png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t { width } * Image::kBytesPerPixel)
        png_error(png, "unexpected row size after the transformations");
    png_process_data_pause(png, 1); // keeps the rest of the block for later
}

void onRow(png_structp png, png_bytep newRow, png_uint_32 rowNumber, int)
{
    auto* source = static_cast<PngSource*>(png_get_progressive_ptr(png));
    // A null row is one this pass leaves as it is.
    if (newRow && source->rows && rowNumber < source->height)
        png_progressive_combine_row(png, source->rows[rowNumber], newRow);
}

// True once every row of every pass has been handed over; libpng inflates nothing after that.
bool rowsComplete(png_structp png, png_infop info)
{
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        return png_get_current_pass_number(png) >= 7;
    return png_get_current_row_number(png) >= png_get_image_height(png, info);
}

// The functions below hold the setjmp targets for libpng's errors. Only C data lives in them, so a
// longjmp back into them skips no destructor.

// Feeds data from *position until stop() holds or the data runs out; false on a libpng error.
template <typename Stop>
bool feed(
    png_structp png, png_infop info, const png_byte* data, png_size_t size, png_size_t* position, Stop stop)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    while (*position < size && !stop()) {
        const png_size_t length = size - *position < kFeedBlock ? size - *position : kFeedBlock;
        png_process_data(png, info, const_cast<png_bytep>(data + *position), length);
        // A pause leaves the unread rest of the block saved inside libpng; it counts as read.
        *position += length;
    }
    return true;
}

// Hands libpng the bytes it saved when it paused.
bool resume(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_process_data(png, info, nullptr, 0);
    return true;
}

DecodeFailure failureOf(const PngSource& source)
{
    return { DecodeError::Corrupt, std::string("PNG: ") + source.message };
}

const DecodeFailure kTruncated { DecodeError::Truncated, "PNG: the data ends too early" };

constexpr std::size_t kSignatureSize = 8;

bool hasSignature(Bytes data)
{
    return data.size() >= kSignatureSize
        && png_sig_cmp(reinterpret_cast<png_const_bytep>(data.data()), 0, kSignatureSize) == 0;
}

} // namespace

std::optional<ImageSize> readPngSize(Bytes data)
{
    constexpr std::uint8_t kIhdr[] = { 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
    constexpr std::size_t kWidthAt = kSignatureSize + sizeof kIhdr;
    if (!hasSignature(data) || !startsWith(data, kIhdr, kSignatureSize) || data.size() < kWidthAt + 8)
        return std::nullopt;
    return ImageSize { u32be(data, kWidthAt), u32be(data, kWidthAt + 4) };
}

DecodeResult decodePng(Bytes data, const Limits& limits)
{
    if (!hasSignature(data))
        return { DecodeError::UnknownFormat, "not a PNG signature" };
    if (data.size() < kSignatureSize + 8 + 13)
        return { DecodeError::Truncated, "PNG: no room for a header" };
    // The size is judged from IHDR before libpng reads anything; libpng checks the rest of the header.
    if (const auto size = readPngSize(data)) {
        if (auto failure = checkDimensions(size->width, size->height, limits))
            return *std::move(failure);
    }

    PngSource source {};
    source.maxWidth = limits.maxWidth;
    source.maxHeight = limits.maxHeight;
    source.maxPixels = std::min(kMaxPixels, limits.maxPixels);
    const std::unique_ptr<png_struct, PngReadDeleter> png(
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning));
    if (!png)
        return { DecodeError::Corrupt, "PNG: cannot create the reader" };
    const std::unique_ptr<png_info, PngInfoDeleter> info(
        png_create_info_struct(png.get()), PngInfoDeleter { png.get() });
    if (!info)
        return { DecodeError::Corrupt, "PNG: cannot create the reader" };
    png_set_progressive_read_fn(png.get(), &source, onInfo, onRow, nullptr);
    // We judge the size ourselves, so that a huge image is TooLarge rather than a libpng error.
    png_set_user_limits(png.get(), PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(png.get(), 8 * 1024 * 1024);
    // Skip every chunk but IHDR, PLTE, tRNS, IDAT and IEND unread: we show pixels as stored, and libpng
    // only warns about an ancillary chunk above the limit above before allocating all of it.
    png_set_keep_unknown_chunks(png.get(), PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Let mutated files past the checksums and into the decoding.
    png_set_crc_action(png.get(), PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png.get(), PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif

    const auto* bytes = reinterpret_cast<const png_byte*>(data.data());
    png_size_t position = 0;
    const bool headerFed
        = feed(png.get(), info.get(), bytes, data.size(), &position, [&] { return source.headerRead; });
    if (source.tooLarge) {
        if (auto failure = checkDimensions(png_get_image_width(png.get(), info.get()),
                png_get_image_height(png.get(), info.get()), limits))
            return *std::move(failure);
    }
    if (!headerFed)
        return failureOf(source);
    if (!source.headerRead)
        return kTruncated;
    const png_uint_32 width = png_get_image_width(png.get(), info.get());
    const png_uint_32 height = png_get_image_height(png.get(), info.get());

    Image image(static_cast<int>(width), static_cast<int>(height));
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.row(static_cast<int>(y));
    source.rows = rows.data();
    source.height = height;
    if (!resume(png.get(), info.get()))
        return failureOf(source);
    // Inflating stops with the last row: whatever the stream holds beyond it is never unpacked.
    const auto complete = [&] { return rowsComplete(png.get(), info.get()); };
    if (!feed(png.get(), info.get(), bytes, data.size(), &position, complete))
        return failureOf(source);
    if (!complete())
        return kTruncated;
    return image;
}

} // namespace tessarine::codecs
