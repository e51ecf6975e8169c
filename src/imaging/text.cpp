// Text over stb_truetype: the one place its implementation is compiled.
#include "imaging/text.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace tessarine::imaging {

struct Font::Face {
    std::vector<unsigned char> data; // stbtt_fontinfo points into it
    stbtt_fontinfo info {};
    float scale = 0;
    int ascent = 0;
    int lineHeight = 0;
};

namespace {

// The code points of UTF-8 text; a broken sequence gives '?' and resumes at the next byte.
std::vector<int> codePoints(std::string_view text)
{
    std::vector<int> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1
            : (lead >> 5) == 6         ? 2
            : (lead >> 4) == 14        ? 3
            : (lead >> 3) == 30        ? 4
                                       : 0;
        int point = length == 1 ? lead : length == 0 ? 0 : lead & (0x7F >> length);
        bool whole = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            whole = (next >> 6) == 2;
            point = (point << 6) | (next & 0x3F);
        }
        points.push_back(whole ? point : '?');
        i += whole ? static_cast<std::size_t>(length) : 1;
    }
    return points;
}

} // namespace

Font::Font(std::shared_ptr<const Face> face)
    : m_face(std::move(face))
{
}

std::optional<Font> Font::fromFile(const std::filesystem::path& path, int pixelHeight)
{
    std::ifstream in(path, std::ios::binary);
    if (!in || pixelHeight < 1)
        return std::nullopt;
    auto face = std::make_shared<Face>();
    face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
    if (face->data.size() < 12 || offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset))
        return std::nullopt;
    face->scale = stbtt_ScaleForPixelHeight(&face->info, static_cast<float>(pixelHeight));
    int ascent = 0;
    int descent = 0;
    int gap = 0;
    stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
    face->ascent = static_cast<int>(std::lround(static_cast<float>(ascent) * face->scale));
    face->lineHeight
        = static_cast<int>(std::lround(static_cast<float>(ascent - descent + gap) * face->scale));
    return Font(std::move(face));
}

int Font::ascent() const
{
    return m_face->ascent;
}

int Font::lineHeight() const
{
    return m_face->lineHeight;
}

int Font::textWidth(std::string_view text) const
{
    float width = 0;
    const std::vector<int> points = codePoints(text);
    for (std::size_t i = 0; i < points.size(); ++i) {
        int advance = 0;
        int bearing = 0;
        stbtt_GetCodepointHMetrics(&m_face->info, points[i], &advance, &bearing);
        width += static_cast<float>(advance) * m_face->scale;
        if (i + 1 < points.size())
            width
                += static_cast<float>(stbtt_GetCodepointKernAdvance(&m_face->info, points[i], points[i + 1]))
                * m_face->scale;
    }
    return static_cast<int>(std::ceil(width));
}

void Font::draw(Image& image, int x, int y, std::string_view text, Rgb color) const
{
    const Face& face = *m_face;
    const std::vector<int> points = codePoints(text);
    float pen = static_cast<float>(x);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float shift = pen - std::floor(pen);
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        unsigned char* coverage = stbtt_GetCodepointBitmapSubpixel(
            &face.info, face.scale, face.scale, shift, 0, points[i], &width, &height, &left, &top);
        const int originX = static_cast<int>(std::floor(pen)) + left;
        const int originY = y + top;
        for (int row = 0; row < height; ++row) {
            const int py = originY + row;
            if (py < 0 || py >= image.height())
                continue;
            for (int column = 0; column < width; ++column) {
                const int px = originX + column;
                const unsigned cover = coverage[row * width + column];
                if (px < 0 || px >= image.width() || cover == 0)
                    continue;
                std::uint8_t* pixel = image.row(py) + static_cast<std::size_t>(px) * Image::kBytesPerPixel;
                const auto blend = [cover](std::uint8_t below, std::uint8_t ink) {
                    return static_cast<std::uint8_t>((ink * cover + below * (255 - cover) + 127) / 255);
                };
                pixel[0] = blend(pixel[0], color.b);
                pixel[1] = blend(pixel[1], color.g);
                pixel[2] = blend(pixel[2], color.r);
                pixel[3] = blend(pixel[3], 255);
            }
        }
        stbtt_FreeBitmap(coverage, nullptr);
        int advance = 0;
        int bearing = 0;
        stbtt_GetCodepointHMetrics(&face.info, points[i], &advance, &bearing);
        pen += static_cast<float>(advance) * face.scale;
        if (i + 1 < points.size())
            pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&face.info, points[i], points[i + 1]))
                * face.scale;
    }
}

} // namespace tessarine::imaging
