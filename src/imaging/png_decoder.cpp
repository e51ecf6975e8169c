// PNG decoder over libpng: every colour type and bit depth to 8-bit BGRA, pixels as stored (no gamma).
#include "imaging/bytes.h"
#include "imaging/decoders.h"
#include "imaging/dimensions.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace tessarine::imaging {
namespace {

// libpng's io and error pointer. Plain C data: libpng longjmps across the frames that see it.
struct PngSource {
    const png_byte* data;
    png_size_t size;
    png_size_t position;
    bool truncated;
    char message[160];
};

void readFromSource(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->position) {
        source->truncated = true;
        png_error(png, "the data ends too early");
    }
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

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

// The two functions below hold the setjmp targets for libpng's errors. Only C data lives in them, so a
// longjmp back into them skips no destructor.

bool readHeader(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    return true;
}

bool readPixels(png_structp png, png_infop info, png_bytepp rows, png_uint_32 width)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_expand(png); // palettes to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png); // rounds to nearest, where strip_16 would truncate
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    (void)png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t { width } * Image::kBytesPerPixel)
        png_error(png, "unexpected row size after the transformations");
    png_read_image(png, rows);
    return true;
}

DecodeFailure failureOf(const PngSource& source)
{
    if (source.truncated)
        return { DecodeError::Truncated, "PNG: the data ends too early" };
    return { DecodeError::Corrupt, std::string("PNG: ") + source.message };
}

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

    PngSource source { reinterpret_cast<const png_byte*>(data.data()), data.size(), 0, false, "" };
    const std::unique_ptr<png_struct, PngReadDeleter> png(
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning));
    if (!png)
        return { DecodeError::Corrupt, "PNG: cannot create the reader" };
    const std::unique_ptr<png_info, PngInfoDeleter> info(
        png_create_info_struct(png.get()), PngInfoDeleter { png.get() });
    if (!info)
        return { DecodeError::Corrupt, "PNG: cannot create the reader" };
    png_set_read_fn(png.get(), &source, readFromSource);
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

    if (!readHeader(png.get(), info.get()))
        return failureOf(source);
    const png_uint_32 width = png_get_image_width(png.get(), info.get());
    const png_uint_32 height = png_get_image_height(png.get(), info.get());
    if (auto failure = checkDimensions(width, height, limits))
        return *std::move(failure);

    Image image(static_cast<int>(width), static_cast<int>(height));
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.row(static_cast<int>(y));
    if (!readPixels(png.get(), info.get(), rows.data(), width))
        return failureOf(source);
    return image;
}

} // namespace tessarine::imaging
