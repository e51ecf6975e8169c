// libpng writing into memory; its setjmp/longjmp error handling stays inside this file.
#include "ico/png_writer.h"

#include <csetjmp>
#include <new>
#include <png.h>

namespace tessarine::ico {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    // No exception may cross libpng's C frames; its own error path unwinds them.
    if (!grown)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) { }

// Everything between setjmp and a possible longjmp lives here, with no C++ object to unwind.
bool writeRows(png_structp png, png_infop info, const imaging::Image& image)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()),
        8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png); // our pixels are B, G, R, A in memory
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.row(y));
    png_write_end(png, info);
    return true;
}

struct WriteStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStruct() { png_destroy_write_struct(&png, &info); }
};

} // namespace

std::vector<std::uint8_t> encodePng(const imaging::Image& image)
{
    if (image.isNull())
        return {};
    WriteStruct handles;
    handles.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!handles.png)
        return {};
    handles.info = png_create_info_struct(handles.png);
    if (!handles.info)
        return {};
    std::vector<std::uint8_t> out;
    out.reserve(image.pixels().size() / 2 + 1024);
    png_set_write_fn(handles.png, &out, appendBytes, flushNothing);
    if (!writeRows(handles.png, handles.info, image))
        return {};
    return out;
}

} // namespace tessarine::ico
