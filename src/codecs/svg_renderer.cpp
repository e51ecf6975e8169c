// SVG over librsvg and cairo: unzipping, vetting, and rendering each size by area coverage.
#include "codecs/svg_renderer.h"

#include "codecs/svg_vetting.h"
#include "imaging/crisp.h"
#include "imaging/dimensions.h"

#include <librsvg/rsvg.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace tessarine::codecs {

static_assert(std::endian::native == std::endian::little, "cairo's ARGB32 words are B, G, R, A in memory");

namespace {

constexpr std::uint8_t kGzipMagic[] = { 0x1f, 0x8b };
// How far into the text the <svg> root may start (after the XML declaration, comments and a doctype).
constexpr std::size_t kRootWindow = 64 * 1024;

bool isGzip(std::span<const std::byte> data)
{
    return data.size() >= 2 && static_cast<std::uint8_t>(data[0]) == kGzipMagic[0]
        && static_cast<std::uint8_t>(data[1]) == kGzipMagic[1];
}

bool isSvgText(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || text[first] != '<')
        return false;
    const std::string_view head = text.substr(0, kRootWindow);
    return head.find("<svg") != std::string_view::npos || head.find(":svg") != std::string_view::npos;
}

// The SVGZ's text, stopping as soon as it outgrows kMaxSvgBytes (a small file may unzip to gigabytes).
Result<std::string, DecodeError> gunzip(std::span<const std::byte> data)
{
    z_stream stream {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return { DecodeError::OutOfMemory };
    std::string text;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t had = text.size();
        text.resize(had + 64 * 1024);
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + had);
        stream.avail_out = 64 * 1024;
        status = inflate(&stream, Z_NO_FLUSH);
        text.resize(text.size() - stream.avail_out);
        if (text.size() > kMaxSvgBytes) {
            inflateEnd(&stream);
            return { DecodeError::BadVector, "unzips to more than an SVG we read" };
        }
        if (status == Z_BUF_ERROR && stream.avail_in > 0)
            status = Z_OK;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return { DecodeError::Corrupt, "the compressed SVG is damaged" };
    return text;
}

struct GObjectDeleter {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, GObjectDeleter>;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

Result<HandlePtr, DecodeError> parse(const std::string& text)
{
    GError* error = nullptr;
    HandlePtr handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error));
    if (!handle) {
        std::string detail = "not valid SVG";
        if (error) {
            detail += std::string(": ") + error->message;
            g_error_free(error);
        }
        return { DecodeError::BadVector, detail };
    }
    return handle;
}

// Each size is drawn by librsvg at kSupersample times its side (S in 2..16, chosen so the drawing is
// about kSupersampledSide pixels across) and each S x S block averaged in premultiplied RGBA: the mean of
// S^2 samples is the area coverage of the pixel to within a fraction of a level. Drawing straight at
// 16-32 px lets cairo's own antialiasing combine clip paths, masks and partial alpha one edge at a time
// (the fringes of one multiply those of the next) and measured 37-38 dB from exact coverage; this measured
// above 50 dB at every icon size (tests/imaging/svg_renderer_test.cpp).
constexpr int kSupersampledSide = 512;

int supersampleFor(PixelSize size)
{
    const int side = std::max(size.width, size.height);
    const int even = 2 * ((kSupersampledSide + 2 * side - 1) / (2 * side));
    return std::clamp(even, 2, 16);
}

// One size drawn large with half a target pixel of margin on each side, so the grid it is averaged on can
// be moved by up to half a pixel each way.
class Supersampled {
public:
    Supersampled(RsvgHandle* handle, const VectorSource& source, PixelSize size)
        : m_size(size)
        , m_factor(supersampleFor(size))
    {
        const int width = size.width * m_factor + m_factor;
        const int height = size.height * m_factor + m_factor;
        m_surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        if (cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS)
            return;
        const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(m_surface.get()));
        const double scale = std::min(size.width / source.width(), size.height / source.height());
        const double left = (size.width - source.width() * scale) / 2;
        const double top = (size.height - source.height() * scale) / 2;
        cairo_translate(cr.get(), m_factor / 2 + left * m_factor, m_factor / 2 + top * m_factor);
        cairo_scale(cr.get(), scale * m_factor, scale * m_factor);
        const RsvgRectangle viewport { 0, 0, source.width(), source.height() };
        GError* error = nullptr;
        m_ok = rsvg_handle_render_document(handle, cr.get(), &viewport, &error) != FALSE;
        if (error)
            g_error_free(error);
        cairo_surface_flush(m_surface.get());
    }

    // The size averaged on the grid moved by offset (target pixels); null when the offset is not a whole
    // number of samples.
    Image average(SubPixelOffset offset) const
    {
        const double shiftX = offset.x * m_factor;
        const double shiftY = offset.y * m_factor;
        if (!m_ok || shiftX != std::round(shiftX) || shiftY != std::round(shiftY))
            return {};
        const int originX = m_factor / 2 - static_cast<int>(shiftX);
        const int originY = m_factor / 2 - static_cast<int>(shiftY);
        const auto* data = cairo_image_surface_get_data(m_surface.get());
        const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(m_surface.get()));
        const int samples = m_factor * m_factor;
        Image out(m_size.width, m_size.height);
        std::vector<std::uint32_t> sums(static_cast<std::size_t>(m_size.width) * 4);
        for (int y = 0; y < m_size.height; ++y) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int sy = 0; sy < m_factor; ++sy) {
                const auto* row = data + static_cast<std::size_t>(originY + y * m_factor + sy) * stride
                    + static_cast<std::size_t>(originX) * 4;
                for (int x = 0; x < m_size.width; ++x) {
                    std::uint32_t* sum = &sums[static_cast<std::size_t>(x) * 4];
                    const auto* pixel = row + static_cast<std::size_t>(x * m_factor) * 4;
                    for (int sx = 0; sx < m_factor; ++sx, pixel += 4) {
                        sum[0] += pixel[0];
                        sum[1] += pixel[1];
                        sum[2] += pixel[2];
                        sum[3] += pixel[3];
                    }
                }
            }
            std::uint8_t* target = out.row(y);
            for (int x = 0; x < m_size.width; ++x, target += 4) {
                const std::uint32_t* sum = &sums[static_cast<std::size_t>(x) * 4];
                const std::uint32_t alpha = sum[3];
                target[3] = static_cast<std::uint8_t>(
                    (alpha + static_cast<std::uint32_t>(samples / 2)) / static_cast<std::uint32_t>(samples));
                if (target[3] == 0)
                    continue;
                // Back to straight alpha: colour = premultiplied sum * 255 / alpha sum, rounded.
                for (int c = 0; c < 3; ++c)
                    target[c] = static_cast<std::uint8_t>(
                        std::min<std::uint64_t>(255, (std::uint64_t { sum[c] } * 255 + alpha / 2) / alpha));
            }
        }
        return out;
    }

private:
    PixelSize m_size;
    int m_factor;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> m_surface;
    bool m_ok = false;
};

} // namespace

bool looksLikeSvg(std::span<const std::byte> data)
{
    if (isGzip(data))
        return true;
    return isSvgText({ reinterpret_cast<const char*>(data.data()), data.size() });
}

VectorResult loadSvg(std::span<const std::byte> data)
{
    std::string text;
    if (isGzip(data)) {
        auto unzipped = gunzip(data);
        if (!unzipped)
            return unzipped.failure();
        text = std::move(unzipped).value();
    } else {
        if (data.size() > kMaxSvgBytes)
            return { DecodeError::BadVector, "larger than an SVG we read" };
        text.assign(reinterpret_cast<const char*>(data.data()), data.size());
    }
    if (!isSvgText(text))
        return { DecodeError::UnknownFormat, "no SVG inside" };
    if (std::string problem = vetSvgText(text); !problem.empty())
        return { DecodeError::BadVector, std::move(problem) };

    auto handle = parse(text);
    if (!handle)
        return handle.failure();
    gdouble width = 0;
    gdouble height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.value().get(), &width, &height)) {
        // Sizes in percent: the view box gives the proportions and a size.
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox {};
        rsvg_handle_get_intrinsic_dimensions(
            handle.value().get(), nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        if (!hasViewBox)
            return { DecodeError::BadVector, "gives neither a size nor a view box" };
        width = viewBox.width;
        height = viewBox.height;
    }
    if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)))
        return { DecodeError::BadVector, "declares no area" };
    if (width > kMaxSvgSide || height > kMaxSvgSide)
        return { DecodeError::BadVector,
            "declares a size of " + std::to_string(std::llround(std::min(width, 1e15))) + " x "
                + std::to_string(std::llround(std::min(height, 1e15))) };
    return VectorSource(std::make_shared<const std::string>(std::move(text)), width, height);
}

ScaledImages renderSvgToSizes(
    const VectorSource& source, std::span<const PixelSize> sizes, const ScaleOptions& options)
{
    for (const PixelSize size : sizes) {
        if (auto checked = checkScaleSize(size, options.limits); !checked)
            return checked.failure();
    }
    auto handle = parse(source.text());
    if (!handle)
        return { ScaleError::CannotRender, handle.detail() };
    std::vector<Image> images(sizes.size());
    try {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const Supersampled drawn(handle.value().get(), source, sizes[i]);
            images[i] = options.crisp
                ? crispPicture([&](SubPixelOffset offset) { return drawn.average(offset); })
                : drawn.average({});
            if (images[i].isNull())
                return { ScaleError::CannotRender,
                    std::to_string(sizes[i].width) + "x" + std::to_string(sizes[i].height) };
        }
    } catch (const std::bad_alloc&) {
        return ScaleError::OutOfMemory;
    }
    return images;
}

DecodeResult decodeSvg(std::span<const std::byte> data, const Limits& limits)
{
    auto loaded = loadSvg(data);
    if (!loaded)
        return loaded.failure();
    const VectorSource& source = loaded.value();
    const int fitIn = limits.vectorFit > 0 ? limits.vectorFit : std::min(limits.maxWidth, limits.maxHeight);
    const double limit = fitIn;
    const double scale = std::min({ 1.0, limit / source.width(), limit / source.height() });
    const auto side = [&](double nominal) {
        return std::clamp(static_cast<int>(std::lround(nominal * scale)), 1, fitIn);
    };
    const PixelSize size[] = { { side(source.width()), side(source.height()) } };
    if (auto failure = checkDimensions(size[0].width, size[0].height, limits))
        return *failure;
    ScaledImages rendered = renderSvgToSizes(source, size);
    if (!rendered) {
        if (rendered.error() == ScaleError::OutOfMemory)
            return DecodeError::OutOfMemory;
        return { DecodeError::BadVector, "could not be rendered" };
    }
    return std::move(std::move(rendered).value().front());
}

} // namespace tessarine::codecs
