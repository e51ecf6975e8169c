// libFuzzer target for SVG input: the vetting pass over any text, then loading and rendering what passes,
// as an SVG opened in the program goes. Sizes stay small, so that a slow file is the file's fault.
#include "codecs/svg_renderer.h"
#include "codecs/svg_vetting.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Kept for the process by the libraries under librsvg, not ours to free: libxml2 keeps the value of each
// internal entity it parsed, fontconfig its configuration once text is drawn.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:xmlParseEntityValue\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessarine::imaging;
    using namespace tessarine::codecs;
    (void)vetSvgText(std::span(reinterpret_cast<const char*>(data), size));
    const auto loaded = loadSvg(std::as_bytes(std::span(data, size)));
    if (!loaded.ok())
        return 0;
    // A square and a wide size: every image comes back at its size, or null when rendering failed.
    constexpr PixelSize kSizes[] = { { 16, 16 }, { 24, 12 } };
    const auto images = renderSvgToSizes(loaded.value(), kSizes);
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (!images[i].isNull()
            && (images[i].width() != kSizes[i].width || images[i].height() != kSizes[i].height))
            __builtin_trap();
    }
    return 0;
}
