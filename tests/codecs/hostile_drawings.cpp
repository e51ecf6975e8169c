// The hostile drawings, as an attacker would write them.
#include "hostile_drawings.h"

#include "hostile_fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>

namespace tessarine::codecs::testing {

namespace {

const std::string kHead
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"16\" height=\"16\">";

std::string repeated(std::string_view part, int count)
{
    std::string out;
    out.reserve(part.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out += part;
    return out;
}

std::string base64(const ByteVector& bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t chunk = 0;
        for (std::size_t k = 0; k < 3; ++k)
            chunk = (chunk << 8) | (k < left ? std::to_integer<std::uint32_t>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= left ? kDigits[(chunk >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

ByteVector bmpHeader(std::int32_t width, std::int32_t height)
{
    ByteVector out = { std::byte { 'B' }, std::byte { 'M' } };
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
    };
    put(54, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    return out;
}

// A gigabyte of spaces in a comment, gzipped: about a megabyte.
std::string gigabyteSvgz()
{
    z_stream stream {};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out;
    const std::string spaces(1 << 20, ' ');
    const std::string head = kHead + "<!--";
    const auto feed = [&](const std::string& part, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
        stream.avail_in = static_cast<uInt>(part.size());
        do {
            char buffer[64 * 1024];
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    for (int i = 0; i < 1024; ++i)
        feed(spaces, Z_NO_FLUSH);
    feed("--></svg>", Z_FINISH);
    deflateEnd(&stream);
    return out;
}

std::string useTree()
{
    std::string body = "<defs><rect id=\"u0\" width=\"1\" height=\"1\"/>";
    for (int level = 1; level <= 12; ++level) {
        body += "<g id=\"u" + std::to_string(level) + "\">";
        body += repeated("<use xlink:href=\"#u" + std::to_string(level - 1) + "\"/>", 10);
        body += "</g>";
    }
    return kHead + body + "</defs><use xlink:href=\"#u12\"/></svg>";
}

} // namespace

std::vector<HostileDrawing> hostileDrawings()
{
    const std::string nested = "<svg xmlns='http://www.w3.org/2000/svg' width='20000' height='20000'>"
                               "<rect width='20000' height='20000'/></svg>";
    return {
        { "convolution matrix of order 21",
            kHead + "<filter id=\"f\"><feConvolveMatrix order=\"21\" kernelMatrix=\"" + repeated("1 ", 441)
                + "\"/></filter><rect width=\"16\" height=\"16\" filter=\"url(#f)\"/></svg>" },
        { "nested SVG of 20000 x 20000 in a data: URI",
            kHead + "<image width=\"16\" height=\"16\" href=\"data:image/svg+xml," + nested + "\"/></svg>" },
        { "BMP header of 20000 x 20000 in a data: URI",
            kHead + "<image width=\"16\" height=\"16\" href=\"data:image/bmp;base64,"
                + base64(bmpHeader(20000, 20000)) + "\"/></svg>" },
        { "PNG zlib bomb in a data: URI",
            kHead + "<image width=\"16\" height=\"16\" href=\"data:image/png;base64,"
                + base64(bombPng(4096, 4096)) + "\"/></svg>" },
        { "entity of 1000 bytes 3000 times in text",
            "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e \"" + std::string(1000, 'x') + "\">]>" + kHead
                + "<text y=\"10\">" + repeated("&e;", 3000) + "</text></svg>" },
        { "text of 10000 characters",
            kHead + "<text y=\"10\" font-size=\"2\">" + repeated("ab ", 3334) + "</text></svg>" },
        { "turbulence of 1000 octaves",
            kHead + "<filter id=\"t\"><feTurbulence baseFrequency=\"0.05\" numOctaves=\"1000\"/></filter>"
                + "<rect width=\"16\" height=\"16\" filter=\"url(#t)\"/></svg>" },
        { "2000 blurred circles",
            kHead + "<filter id=\"b\"><feGaussianBlur stdDeviation=\"5\"/></filter>"
                + repeated("<circle cx=\"8\" cy=\"8\" r=\"4\" filter=\"url(#b)\"/>", 2000) + "</svg>" },
        { "500000 elements behind a DOCTYPE ending in a space",
            "<!DOCTYPE svg [ <!ENTITY a \"b\"> ] >" + kHead + repeated("<g/>", 500'000) + "</svg>" },
        { "exponential use tree", useTree() },
        { "SVGZ of a gigabyte", gigabyteSvgz() },
    };
}

} // namespace tessarine::codecs::testing
