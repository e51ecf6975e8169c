// Test images made in memory with the formats' own libraries.
#include "fixtures.h"

#include <png.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <openjpeg.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace tessarine::imaging {

void PrintTo(DecodeError error, std::ostream* out)
{
    *out << describe(error);
}

} // namespace tessarine::imaging

namespace tessarine::codecs::testing {

std::uint32_t Noise::next()
{
    // xorshift32
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

int pngChannels(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<ByteVector*>(png_get_io_ptr(png));
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    out->insert(out->end(), bytes, bytes + length);
}

void flushNothing(png_structp) { }

// Packs one row of samples at the given bit depth, big-endian as PNG stores them.
std::vector<png_byte> packRow(std::span<const std::uint16_t> samples, int bitDepth)
{
    std::vector<png_byte> row((samples.size() * static_cast<std::size_t>(bitDepth) + 7) / 8);
    std::size_t bit = 0;
    for (const auto sample : samples) {
        if (bitDepth == 16) {
            row[bit / 8] = static_cast<png_byte>(sample >> 8);
            row[bit / 8 + 1] = static_cast<png_byte>(sample);
        } else if (bitDepth == 8) {
            row[bit / 8] = static_cast<png_byte>(sample);
        } else {
            const auto shift = 8 - static_cast<int>(bit % 8) - bitDepth;
            row[bit / 8] = static_cast<png_byte>(row[bit / 8] | (sample << shift));
        }
        bit += static_cast<std::size_t>(bitDepth);
    }
    return row;
}

// Only C data here: libpng's errors longjmp back into this frame.
bool writePng(png_structp png, png_infop info, const PngSpec& spec, ByteVector* out, png_colorp palette,
    int paletteSize, png_color_16p transparent, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, appendToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
        spec.bitDepth, spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (spec.filters != 0)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, spec.filters);
    if (spec.idatBytes != 0)
        png_set_compression_buffer_size(png, spec.idatBytes);
    if (paletteSize > 0)
        png_set_PLTE(png, info, palette, paletteSize);
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(
            png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    else if (transparent)
        png_set_tRNS(png, info, nullptr, 0, transparent);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

ByteVector encodePng(const PngSpec& spec, std::span<const std::uint16_t> samples)
{
    std::vector<png_color> palette;
    for (const auto& entry : spec.palette)
        palette.push_back({ entry[0], entry[1], entry[2] });
    png_color_16 colour {};
    if (spec.transparentColour) {
        const auto& c = *spec.transparentColour;
        colour.gray = c[0];
        colour.red = c[0];
        colour.green = c[1];
        colour.blue = c[2];
    }
    const auto rowSamples
        = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(pngChannels(spec.colourType));
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(
            packRow(samples.subspan(static_cast<std::size_t>(y) * rowSamples, rowSamples), spec.bitDepth));
    for (auto& row : rows)
        rowPointers.push_back(row.data());

    ByteVector out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!writePng(png, info, spec, &out, palette.data(), static_cast<int>(palette.size()),
            spec.transparentColour || !spec.paletteAlpha.empty() ? &colour : nullptr, rowPointers.data())) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not encode the fixture");
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint16_t> noiseSamples(const PngSpec& spec, std::uint32_t seed)
{
    Noise noise(seed);
    const auto count = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height)
        * static_cast<std::size_t>(pngChannels(spec.colourType));
    const auto max = spec.colourType == PNG_COLOR_TYPE_PALETTE
        ? static_cast<std::uint32_t>(spec.palette.size() - 1)
        : (1u << spec.bitDepth) - 1;
    std::vector<std::uint16_t> samples(count);
    for (auto& sample : samples)
        sample = static_cast<std::uint16_t>(noise.below(max));
    return samples;
}

ByteVector encodePngFromImage(const Image& image)
{
    PngSpec spec;
    spec.width = image.width();
    spec.height = image.height();
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = image.row(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            samples.push_back(p[2]);
            samples.push_back(p[1]);
            samples.push_back(p[0]);
            samples.push_back(p[3]);
        }
    }
    return encodePng(spec, samples);
}

Image noiseImage(int width, int height, std::uint32_t seed, bool alpha)
{
    Image image(width, height);
    Noise noise(seed);
    for (std::size_t i = 0; i < image.pixels().size(); ++i)
        image.pixels()[i] = (i % 4 == 3 && !alpha) ? 255 : static_cast<std::uint8_t>(noise.below(255));
    return image;
}

namespace {

struct JpegWriteError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegWriteFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegWriteError*>(info->err)->jump, 1);
}

// Only C data here: libjpeg's errors longjmp back into this frame.
bool writeJpeg(jpeg_compress_struct* info, JpegWriteError* error, const JpegSpec* spec, int width, int height,
    const std::uint8_t* samples, unsigned char** buffer, unsigned long* size)
{
    info->err = jpeg_std_error(&error->manager);
    error->manager.error_exit = jpegWriteFailed;
    if (setjmp(error->jump))
        return false;
    jpeg_create_compress(info);
    jpeg_mem_dest(info, buffer, size);
    info->image_width = static_cast<JDIMENSION>(width);
    info->image_height = static_cast<JDIMENSION>(height);
    info->input_components = spec->components;
    info->in_color_space = spec->components == 1 ? JCS_GRAYSCALE : spec->components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(info);
    if (spec->components == 4 && spec->ycck)
        jpeg_set_colorspace(info, JCS_YCCK);
    info->write_Adobe_marker = spec->adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(info, spec->quality, TRUE);
    info->comp_info[0].h_samp_factor = spec->horizontalSampling;
    info->comp_info[0].v_samp_factor = spec->verticalSampling;
    if (spec->progressive)
        jpeg_simple_progression(info);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples
            + static_cast<std::size_t>(info->next_scanline)
                * static_cast<std::size_t>(width * spec->components));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

ByteVector encodeJpeg(const JpegSpec& spec, int width, int height, std::span<const std::uint8_t> samples)
{
    jpeg_compress_struct info {};
    JpegWriteError error {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool written = writeJpeg(&info, &error, &spec, width, height, samples.data(), &buffer, &size);
    jpeg_destroy_compress(&info);
    ByteVector out;
    if (written)
        out.assign(
            reinterpret_cast<const std::byte*>(buffer), reinterpret_cast<const std::byte*>(buffer) + size);
    std::free(buffer);
    if (!written)
        throw std::runtime_error("libjpeg could not encode the fixture");
    return out;
}

namespace {

// A growable file in memory for the libraries' writers, which seek back to fill in offsets.
struct MemoryFile {
    ByteVector bytes;
    std::uint64_t position = 0;

    std::size_t write(const void* data, std::size_t size)
    {
        if (bytes.size() < position + size)
            bytes.resize(position + size);
        std::memcpy(bytes.data() + position, data, size);
        position += size;
        return size;
    }
    std::size_t read(void* data, std::size_t size)
    {
        const auto count
            = position < bytes.size() ? std::min<std::uint64_t>(size, bytes.size() - position) : 0;
        std::memcpy(data, bytes.data() + position, count);
        position += count;
        return count;
    }
};

tmsize_t tiffRead(thandle_t h, void* data, tmsize_t size)
{
    return static_cast<tmsize_t>(static_cast<MemoryFile*>(h)->read(data, static_cast<std::size_t>(size)));
}
tmsize_t tiffWrite(thandle_t h, void* data, tmsize_t size)
{
    return static_cast<tmsize_t>(static_cast<MemoryFile*>(h)->write(data, static_cast<std::size_t>(size)));
}
toff_t tiffSeek(thandle_t h, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(h);
    file->position = (whence == SEEK_SET          ? 0
                             : whence == SEEK_CUR ? file->position
                                                  : file->bytes.size())
        + offset;
    return file->position;
}
int tiffClose(thandle_t)
{
    return 0;
}
toff_t tiffSize(thandle_t h)
{
    return static_cast<MemoryFile*>(h)->bytes.size();
}
int tiffMap(thandle_t, void**, toff_t*)
{
    return 0;
}
void tiffUnmap(thandle_t, void*, toff_t) { }

void packSamples(std::vector<std::uint8_t>& out, std::span<const std::uint16_t> samples, int bits)
{
    std::size_t bit = out.size() * 8;
    for (const auto sample : samples) {
        if (bits == 16) {
            const std::uint16_t value = sample; // native order: libtiff swaps as the file needs
            out.resize(out.size() + 2);
            std::memcpy(out.data() + out.size() - 2, &value, 2);
        } else {
            for (int i = bits - 1; i >= 0; --i, ++bit) {
                if (bit / 8 >= out.size())
                    out.push_back(0);
                if ((sample >> i) & 1)
                    out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (0x80 >> (bit % 8)));
            }
        }
        bit = bits == 16 ? out.size() * 8 : bit;
    }
}

} // namespace

ByteVector encodeTiff(const TiffSpec& spec, std::span<const std::uint16_t> samples)
{
    MemoryFile file;
    TIFF* tiff = TIFFClientOpen(
        "fixture", "w", &file, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap);
    if (!tiff)
        throw std::runtime_error("libtiff could not start the fixture");
    const auto w = static_cast<std::uint32_t>(spec.width);
    const auto h = static_cast<std::uint32_t>(spec.height);
    const auto spp = static_cast<std::size_t>(spec.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, spec.compression);
    TIFFSetField(
        tiff, TIFFTAG_PLANARCONFIG, spec.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, spec.orientation);
    if (spec.extraSample >= 0) {
        // The first sample after the colour is of the given kind, any further ones unspecified.
        const std::size_t colour = spec.photometric == PHOTOMETRIC_RGB ? 3 : 1;
        std::vector<std::uint16_t> types(spp - colour, EXTRASAMPLE_UNSPECIFIED);
        types.at(0) = static_cast<std::uint16_t>(spec.extraSample);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(types.size()), types.data());
    }
    if (!spec.colourMap.empty()) {
        const auto n = spec.colourMap.size() / 3;
        std::vector<std::uint16_t> map = spec.colourMap;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    if (spec.compression == COMPRESSION_JPEG) {
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, spec.jpegQuality);
        if (spec.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    const std::size_t planes = spec.separatePlanes ? spp : 1;
    const std::size_t perPixel = spec.separatePlanes ? 1 : spp;
    // One plane's rows, packed, for rows y0 .. y1 and columns x0 .. x1 (tiles are padded to full size).
    const auto pack = [&](std::size_t plane, std::uint32_t x0, std::uint32_t y0, std::uint32_t cw,
                          std::uint32_t ch) {
        std::vector<std::uint8_t> out;
        std::vector<std::uint16_t> row;
        for (std::uint32_t y = y0; y < y0 + ch; ++y) {
            row.clear();
            for (std::uint32_t x = x0; x < x0 + cw; ++x) {
                for (std::size_t s = 0; s < perPixel; ++s) {
                    const auto sample = spec.separatePlanes ? plane : s;
                    row.push_back(
                        x < w && y < h ? samples[(static_cast<std::size_t>(y) * w + x) * spp + sample] : 0);
                }
            }
            std::vector<std::uint8_t> packed;
            packSamples(packed, row, spec.bitsPerSample);
            out.insert(out.end(), packed.begin(), packed.end());
        }
        return out;
    };
    bool ok = true;
    if (spec.tileSize > 0) {
        const auto t = static_cast<std::uint32_t>(spec.tileSize);
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, t);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, t);
        for (std::size_t p = 0; p < planes; ++p)
            for (std::uint32_t y = 0; y < h; y += t)
                for (std::uint32_t x = 0; x < w; x += t) {
                    auto tile = pack(p, x, y, t, t);
                    ok = ok && TIFFWriteTile(tiff, tile.data(), x, y, 0, static_cast<std::uint16_t>(p)) >= 0;
                }
    } else {
        const auto rows = static_cast<std::uint32_t>(spec.rowsPerStrip);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows);
        for (std::size_t p = 0; p < planes; ++p)
            for (std::uint32_t y = 0; y < h; y += rows) {
                auto strip = pack(p, 0, y, w, std::min(rows, h - y));
                ok = ok
                    && TIFFWriteEncodedStrip(tiff, TIFFComputeStrip(tiff, y, static_cast<std::uint16_t>(p)),
                           strip.data(), static_cast<tmsize_t>(strip.size()))
                        >= 0;
            }
    }
    TIFFClose(tiff);
    if (!ok)
        throw std::runtime_error("libtiff could not encode the fixture");
    return file.bytes;
}

namespace {

OPJ_SIZE_T opjWrite(void* data, OPJ_SIZE_T size, void* user)
{
    return static_cast<MemoryFile*>(user)->write(data, size);
}
OPJ_OFF_T opjSkip(OPJ_OFF_T count, void* user)
{
    static_cast<MemoryFile*>(user)->position += static_cast<std::uint64_t>(count);
    return count;
}
OPJ_BOOL opjSeek(OPJ_OFF_T position, void* user)
{
    static_cast<MemoryFile*>(user)->position = static_cast<std::uint64_t>(position);
    return OPJ_TRUE;
}

} // namespace

ByteVector encodeJpeg2000(
    const Jpeg2000Spec& spec, int width, int height, std::span<const std::int32_t> samples)
{
    const auto n = static_cast<std::size_t>(spec.components);
    std::vector<opj_image_cmptparm_t> parameters(n);
    for (auto& p : parameters) {
        p = {};
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = static_cast<OPJ_UINT32>(spec.precision);
        p.sgnd = spec.isSigned ? 1 : 0;
    }
    opj_image_t* image = opj_image_create(
        static_cast<OPJ_UINT32>(n), parameters.data(), static_cast<OPJ_COLOR_SPACE>(spec.colourSpace));
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t i = 0; i < pixels; ++i)
            image->comps[c].data[i] = samples[i * n + c];
    }
    if (spec.alphaLast)
        image->comps[n - 1].alpha = 1;

    opj_cparameters_t coding;
    opj_set_default_encoder_parameters(&coding);
    coding.tcp_numlayers = 1;
    coding.tcp_rates[0] = 0; // lossless
    coding.cp_disto_alloc = 1;
    coding.tcp_mct = spec.colourSpace == OPJ_CLRSPC_SRGB && n >= 3 ? 1 : 0;
    const int tile = spec.tileSize > 0 ? spec.tileSize : std::min(width, height);
    while (coding.numresolution > 1 && (1 << (coding.numresolution - 1)) > tile)
        --coding.numresolution;
    if (spec.tileSize > 0) {
        coding.tile_size_on = OPJ_TRUE;
        coding.cp_tdx = coding.cp_tdy = spec.tileSize;
    }
    MemoryFile file;
    opj_codec_t* codec = opj_create_compress(spec.jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_stream_set_user_data(stream, &file, nullptr);
    opj_stream_set_write_function(stream, opjWrite);
    opj_stream_set_skip_function(stream, opjSkip);
    opj_stream_set_seek_function(stream, opjSeek);
    const bool ok = opj_setup_encoder(codec, &coding, image) && opj_start_compress(codec, image, stream)
        && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        throw std::runtime_error("OpenJPEG could not encode the fixture");
    return file.bytes;
}

void putU16le(ByteVector& out, std::uint32_t value)
{
    out.push_back(static_cast<std::byte>(value & 0xff));
    out.push_back(static_cast<std::byte>((value >> 8) & 0xff));
}

void putU32le(ByteVector& out, std::uint32_t value)
{
    putU16le(out, value & 0xffff);
    putU16le(out, value >> 16);
}

void setU32le(ByteVector& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.at(at + static_cast<std::size_t>(i)) = static_cast<std::byte>((value >> (8 * i)) & 0xff);
}

namespace {

// Pads out to a multiple of four bytes, as DIB rows are.
void padRow(ByteVector& out, std::size_t rowStart)
{
    while ((out.size() - rowStart) % 4 != 0)
        out.push_back(std::byte { 0 });
}

void putPixelRow(ByteVector& out, const DibSpec& spec, std::span<const std::uint32_t> row)
{
    const auto start = out.size();
    if (spec.bitsPerPixel <= 8) {
        unsigned byte = 0;
        int used = 0;
        for (const auto value : row) {
            byte = (byte << spec.bitsPerPixel) | value;
            used += spec.bitsPerPixel;
            if (used == 8) {
                out.push_back(static_cast<std::byte>(byte));
                byte = 0;
                used = 0;
            }
        }
        if (used > 0)
            out.push_back(static_cast<std::byte>(byte << (8 - used)));
    } else {
        for (const auto value : row) {
            for (int i = 0; i < spec.bitsPerPixel / 8; ++i)
                out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xff));
        }
    }
    padRow(out, start);
}

} // namespace

ByteVector encodeDib(const DibSpec& spec, std::span<const std::uint32_t> values,
    std::span<const std::uint8_t> mask, std::span<const std::uint8_t> rleBits)
{
    ByteVector out;
    const auto height = static_cast<std::uint32_t>(mask.empty() ? spec.height : spec.height * 2);
    const bool bitFields = spec.compression == 3 || spec.compression == 6;
    putU32le(out, spec.headerSize);
    if (spec.headerSize == 12) {
        putU16le(out, static_cast<std::uint32_t>(spec.width));
        putU16le(out, height);
        putU16le(out, 1);
        putU16le(out, static_cast<std::uint32_t>(spec.bitsPerPixel));
    } else {
        putU32le(out, static_cast<std::uint32_t>(spec.width));
        putU32le(out, spec.topDown ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)) : height);
        putU16le(out, 1);
        putU16le(out, static_cast<std::uint32_t>(spec.bitsPerPixel));
        putU32le(out, spec.compression);
        putU32le(out, static_cast<std::uint32_t>(rleBits.size())); // image size; 0 is allowed for BI_RGB
        putU32le(out, 2835);
        putU32le(out, 2835);
        putU32le(out, static_cast<std::uint32_t>(spec.palette.size()));
        putU32le(out, 0);
        // Masks: inside the larger headers, after the 40-byte one.
        const std::size_t maskCount = spec.headerSize >= 56 || spec.compression == 6 ? 4 : 3;
        if (spec.headerSize > 40 || bitFields) {
            for (std::size_t i = 0; i < maskCount; ++i)
                putU32le(out, bitFields ? spec.masks[i] : 0);
        }
        while (out.size() < spec.headerSize + (spec.headerSize == 40 && bitFields ? maskCount * 4 : 0))
            out.push_back(std::byte { 0 });
    }
    for (const auto& entry : spec.palette) {
        out.push_back(static_cast<std::byte>(entry[2]));
        out.push_back(static_cast<std::byte>(entry[1]));
        out.push_back(static_cast<std::byte>(entry[0]));
        if (spec.headerSize != 12)
            out.push_back(std::byte { 0 });
    }
    if (!rleBits.empty()) {
        for (const auto byte : rleBits)
            out.push_back(static_cast<std::byte>(byte));
        return out;
    }
    const auto width = static_cast<std::size_t>(spec.width);
    for (int i = 0; i < spec.height; ++i) {
        const auto y = static_cast<std::size_t>(spec.topDown ? i : spec.height - 1 - i);
        putPixelRow(out, spec, values.subspan(y * width, width));
    }
    if (!mask.empty()) {
        DibSpec maskSpec = spec;
        maskSpec.bitsPerPixel = 1;
        std::vector<std::uint32_t> row(width);
        for (int i = 0; i < spec.height; ++i) {
            const auto y = static_cast<std::size_t>(spec.topDown ? i : spec.height - 1 - i);
            for (std::size_t x = 0; x < width; ++x)
                row[x] = mask[y * width + x];
            putPixelRow(out, maskSpec, row);
        }
    }
    return out;
}

ByteVector encodeBmp(
    const DibSpec& spec, std::span<const std::uint32_t> values, std::span<const std::uint8_t> rleBits)
{
    const auto dib = encodeDib(spec, values, {}, rleBits);
    const std::size_t tableEnd = spec.headerSize + (spec.headerSize == 40 && (spec.compression == 3) ? 12 : 0)
        + (spec.headerSize == 40 && spec.compression == 6 ? 16 : 0)
        + spec.palette.size() * (spec.headerSize == 12 ? 3 : 4);
    ByteVector out { std::byte { 'B' }, std::byte { 'M' } };
    putU32le(out, static_cast<std::uint32_t>(14 + dib.size()));
    putU32le(out, 0);
    putU32le(out, static_cast<std::uint32_t>(14 + tableEnd));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

ByteVector encodeIconFile(std::span<const IconFileEntry> entries, int type)
{
    ByteVector out;
    putU16le(out, 0);
    putU16le(out, static_cast<std::uint32_t>(type));
    putU16le(out, static_cast<std::uint32_t>(entries.size()));
    auto offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const auto& entry : entries) {
        out.push_back(static_cast<std::byte>(entry.width >= 256 ? 0 : entry.width));
        out.push_back(static_cast<std::byte>(entry.height >= 256 ? 0 : entry.height));
        out.push_back(std::byte { 0 }); // colour count
        out.push_back(std::byte { 0 });
        putU16le(out, type == 1 ? 1 : 0); // planes, or the cursor's hot spot
        putU16le(out, type == 1 ? static_cast<std::uint32_t>(entry.bitsPerPixel) : 0);
        putU32le(out, static_cast<std::uint32_t>(entry.image.size()));
        putU32le(out, offset);
        offset += static_cast<std::uint32_t>(entry.image.size());
    }
    for (const auto& entry : entries)
        out.insert(out.end(), entry.image.begin(), entry.image.end());
    return out;
}

std::vector<std::uint32_t> noiseValues(DibSpec& spec, std::uint32_t seed)
{
    Noise noise(seed);
    if (spec.bitsPerPixel <= 8 && spec.palette.empty()) {
        for (int i = 0; i < (1 << spec.bitsPerPixel); ++i)
            spec.palette.push_back({ static_cast<std::uint8_t>(noise.below(255)),
                static_cast<std::uint8_t>(noise.below(255)), static_cast<std::uint8_t>(noise.below(255)) });
    }
    std::vector<std::uint32_t> values(
        static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height));
    for (auto& value : values) {
        switch (spec.bitsPerPixel) {
        case 16:
            value = noise.below(0xffff);
            break;
        case 24:
            value = noise.below(0xffffff);
            break;
        case 32:
            value = noise.next();
            break;
        default:
            value = noise.below(static_cast<std::uint32_t>(spec.palette.size() - 1));
        }
    }
    return values;
}

namespace {

std::uint8_t channel(std::uint32_t value, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    std::uint64_t max = mask;
    std::uint64_t v = value & mask;
    while ((max & 1) == 0) {
        max >>= 1;
        v >>= 1;
    }
    if (max < 255) {
        // Narrow fields are widened by repeating their bits: 5-bit abcde is abcdeabc.
        int bits = 0;
        while ((max >> bits) != 0)
            ++bits;
        std::uint64_t out = 0;
        for (int bit = 7; bit >= 0; --bit)
            out |= ((v >> ((bits - 1) - (7 - bit) % bits)) & 1) << bit;
        return static_cast<std::uint8_t>(out);
    }
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

} // namespace

Image expectedDib(
    const DibSpec& spec, std::span<const std::uint32_t> values, std::span<const std::uint8_t> mask)
{
    Image image(spec.width, spec.height);
    const bool bitFields = spec.compression == 3 || spec.compression == 6;
    const auto masks = bitFields  ? spec.masks
        : spec.bitsPerPixel == 16 ? std::array<std::uint32_t, 4> { 0x7c00, 0x03e0, 0x001f, 0 }
        : spec.bitsPerPixel == 32 ? std::array<std::uint32_t, 4> { 0xff0000, 0xff00, 0xff, 0xff000000u }
                                  : std::array<std::uint32_t, 4> { 0xff0000, 0xff00, 0xff, 0 };
    bool anyAlpha = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto* p = image.pixels().data() + i * 4;
        if (spec.bitsPerPixel <= 8) {
            const auto& entry = spec.palette.at(values[i]);
            p[0] = entry[2];
            p[1] = entry[1];
            p[2] = entry[0];
            p[3] = 255;
            continue;
        }
        p[0] = channel(values[i], masks[2]);
        p[1] = channel(values[i], masks[1]);
        p[2] = channel(values[i], masks[0]);
        p[3] = masks[3] ? channel(values[i], masks[3]) : 255;
        anyAlpha = anyAlpha || (masks[3] && p[3] != 0);
    }
    const bool hasAlpha = masks[3] != 0 && spec.bitsPerPixel > 8;
    // Only all-zero fourth bytes of BI_RGB (and of icon entries) mean "no alpha"; bit fields mean what they
    // say.
    const bool alphaAsWritten = hasAlpha && (anyAlpha || (bitFields && mask.empty()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto& alpha = image.pixels()[i * 4 + 3];
        if (alphaAsWritten)
            continue;
        alpha = !mask.empty() && mask[i] ? 0 : 255;
    }
    return image;
}

ByteVector encodeTga(const TgaSpec& spec, std::span<const std::uint32_t> values)
{
    ByteVector out;
    const bool mapped = spec.imageType == 1 || spec.imageType == 9;
    out.push_back(static_cast<std::byte>(spec.idLength));
    out.push_back(static_cast<std::byte>(mapped || !spec.map.empty() ? 1 : 0));
    out.push_back(static_cast<std::byte>(spec.imageType));
    putU16le(out, static_cast<std::uint32_t>(spec.mapFirst));
    putU16le(out, static_cast<std::uint32_t>(spec.map.size()));
    out.push_back(static_cast<std::byte>(spec.map.empty() ? 0 : spec.mapEntryBits));
    putU16le(out, 0);
    putU16le(out, 0);
    putU16le(out, static_cast<std::uint32_t>(spec.width));
    putU16le(out, static_cast<std::uint32_t>(spec.height));
    out.push_back(static_cast<std::byte>(spec.pixelBits));
    out.push_back(static_cast<std::byte>(
        spec.alphaBits | (spec.rightToLeft ? 0x10 : 0) | (spec.topToBottom ? 0x20 : 0)));
    for (int i = 0; i < spec.idLength; ++i)
        out.push_back(static_cast<std::byte>('a' + i % 26));
    const auto putValue = [&out](std::uint32_t value, int bits) {
        for (int i = 0; i < (bits + 7) / 8; ++i)
            out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xff));
    };
    for (const auto entry : spec.map)
        putValue(entry, spec.mapEntryBits);

    std::vector<std::uint32_t> stream;
    for (int r = 0; r < spec.height; ++r) {
        const int y = spec.topToBottom ? r : spec.height - 1 - r;
        for (int c = 0; c < spec.width; ++c) {
            const int x = spec.rightToLeft ? spec.width - 1 - c : c;
            stream.push_back(values[static_cast<std::size_t>(y) * static_cast<std::size_t>(spec.width)
                + static_cast<std::size_t>(x)]);
        }
    }
    if (spec.imageType < 9) {
        for (const auto value : stream)
            putValue(value, spec.pixelBits);
        return out;
    }
    // Runs of two or more equal values become run packets, everything else raw packets; neither stops at
    // the end of a row.
    for (std::size_t i = 0; i < stream.size();) {
        std::size_t run = 1;
        while (i + run < stream.size() && run < 128 && stream[i + run] == stream[i])
            ++run;
        if (run >= 2) {
            out.push_back(static_cast<std::byte>(0x80 | (run - 1)));
            putValue(stream[i], spec.pixelBits);
            i += run;
            continue;
        }
        std::size_t raw = 1;
        while (i + raw < stream.size() && raw < 128
            && !(i + raw + 1 < stream.size() && stream[i + raw] == stream[i + raw + 1]))
            ++raw;
        out.push_back(static_cast<std::byte>(raw - 1));
        for (std::size_t n = 0; n < raw; ++n)
            putValue(stream[i + n], spec.pixelBits);
        i += raw;
    }
    return out;
}

ByteVector readFixture(const std::filesystem::path& relative)
{
    return readFile(std::filesystem::path(TESSARINE_TEST_DATA) / relative);
}

ByteVector readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ByteVector bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

std::string firstDifference(const Image& ours, const Image& theirs, int tolerance)
{
    if (ours.width() != theirs.width() || ours.height() != theirs.height())
        return "size " + std::to_string(ours.width()) + "x" + std::to_string(ours.height()) + " vs "
            + std::to_string(theirs.width()) + "x" + std::to_string(theirs.height());
    const auto text = [](const std::uint8_t* p) {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ","
            + std::to_string(p[3]);
    };
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const auto* a = ours.row(y) + x * 4;
            const auto* b = theirs.row(y) + x * 4;
            if (a[3] == 0 && b[3] == 0)
                continue;
            for (int c = 0; c < 4; ++c) {
                if (std::abs(a[c] - b[c]) > tolerance)
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + "): ours " + text(a) + " vs "
                        + text(b);
            }
        }
    }
    return {};
}

} // namespace tessarine::codecs::testing
