// Decoding PNG and JPEG against each library's own minimal decode loop into the same BGRA pixels:
// BM_DecodePng/N beside BM_LibpngBaseline/N, BM_DecodeJpeg/N beside BM_LibjpegBaseline/N.
#include "artwork.h"
#include "codecs/decoders.h"
#include "frames/size_rules.h"
#include "ico/png_entry.h"
#include "imaging/resample.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace tessarine;
using bench::artwork;
using bench::artworkPng1024;

// A view, not a copy: the result points into data's storage, so the vector must outlive it. The
// callers pass one of the static files, which live until the program ends.
imaging::Bytes bytesOf(const std::vector<std::uint8_t>& data)
{
    return { reinterpret_cast<const std::byte*>(data.data()), data.size() };
}

// Both smaller files are made on the first call, whichever side is asked for, and kept as statics
// so later calls only return a reference. A side other than 256 or 1024 gets the 512 picture.
const std::vector<std::uint8_t>& pngOf(int side)
{
    static const auto small = ico::encodePng(artwork(256)).value();
    static const auto large = ico::encodePng(artwork(512)).value();
    if (side == 1024)
        return artworkPng1024();
    return side == 256 ? small : large;
}

// libjpeg's standard error handler exits on failure, which is fine for making a benchmark input.
std::vector<std::uint8_t> encodeJpeg(const imaging::Image& image)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // With a null buffer and size 0, jpeg_mem_dest allocates the output with malloc and enlarges
    // it as needed. Both variables hold their final values only after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    // The input layout must be set before jpeg_set_defaults, which picks the file's colour space
    // from in_color_space. JPEG stores no alpha, so the fourth byte of each pixel is dropped.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    // jpeg_destroy_compress leaves the output buffer to the caller, so it is freed here, after the
    // copy into out.
    std::free(buffer);
    return out;
}

const std::vector<std::uint8_t>& jpegOf(int side)
{
    static const auto large = encodeJpeg(artwork(512));
    static const auto small = encodeJpeg(artwork(256));
    return side == 256 ? small : large;
}

// The file is fetched before the loop, so encoding it is not timed. Each iteration includes
// creating and freeing the decoded result.
void BM_DecodePng(benchmark::State& state)
{
    const auto& file = pngOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto result = codecs::decodePng(bytesOf(file), frames::kScaleSourceLimits);
        if (!result.ok())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(result);
    }
}

// A read cursor over a PNG file in memory that it does not own; position is the count of bytes
// already handed to libpng and never passes size.
struct PngMemory {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

// Subtracting before comparing avoids overflow, since position stays within size. With size 100
// and position 90, a request for 20 exceeds the 10 left, and png_error jumps back to the setjmp in
// libpngDecode instead of returning.
void readPngMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngMemory*>(png_get_io_ptr(png));
    if (length > source->size - source->position)
        png_error(png, "end of data");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

// libpng's plain read loop for an 8-bit RGBA file: BGR order, rows into the caller's buffer.
bool libpngDecode(const std::vector<std::uint8_t>& file, std::uint8_t* pixels, png_bytepp rows)
{
    PngMemory source { file.data(), file.size(), 0 };
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp to this point, with a nonzero value. The pixel and row
    // buffers belong to the caller, so the jump skips no vector destructor here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readPngMemory);
    png_read_info(png, info);
    const auto height = png_get_image_height(png, info);
    const auto stride = png_get_image_width(png, info) * 4;
    // Transformations must be requested before the rows are read. Four bytes per pixel is assumed,
    // not checked, so the file has to be 8-bit RGBA.
    png_set_bgr(png);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + y * stride;
    png_read_image(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void BM_LibpngBaseline(benchmark::State& state)
{
    const auto side = static_cast<std::size_t>(state.range(0));
    const auto& file = pngOf(static_cast<int>(side));
    // The row pointer table is allocated once outside the timing; libpngDecode refills it each
    // time, because the pixel buffer is new in each iteration.
    std::vector<png_bytep> rows(side);
    for (auto _ : state) {
        std::vector<std::uint8_t> pixels(side * side * 4); // zero-filled, as an Image is
        if (!libpngDecode(file, pixels.data(), rows.data()))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_DecodeJpeg(benchmark::State& state)
{
    const auto& file = jpegOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto result = codecs::decodeJpeg(bytesOf(file), {});
        if (!result.ok())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(result);
    }
}

// libjpeg's plain read loop, straight into BGRA.
void BM_LibjpegBaseline(benchmark::State& state)
{
    const auto side = static_cast<std::size_t>(state.range(0));
    const auto& file = jpegOf(static_cast<int>(side));
    for (auto _ : state) {
        std::vector<std::uint8_t> pixels(side * side * 4);
        jpeg_decompress_struct info {};
        jpeg_error_mgr error {};
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        // Must come between reading the header, which sets a default output colour space, and
        // starting the decompressor. The fourth byte of each pixel is filled in as opaque.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            // Rows are placed by side, so it must equal the picture's real width: at 512, row 3
            // starts at byte 3 * 512 * 4 = 6144.
            JSAMPROW row = pixels.data() + info.output_scanline * side * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}

} // namespace

// 1024 is the baseline of BM_ScaleStandardSizes, which scales the same picture.
BENCHMARK(BM_DecodePng)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(BM_LibpngBaseline)->Arg(256)->Arg(512);
BENCHMARK(BM_DecodeJpeg)->Arg(512);
BENCHMARK(BM_LibjpegBaseline)->Arg(512);
