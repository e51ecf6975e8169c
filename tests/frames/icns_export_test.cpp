// Saving the frames as .icns: which picture each slot takes, and the sizes left out rather than enlarged.
#include "codecs/icns_reader.h"
#include "codecs/svg_renderer.h"
#include "frames/icns_export.h"
#include "support/scratch_folder.h"
#include "svg_drawing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace tessarine::frames {
namespace {

imaging::Image flat(int side, std::uint8_t grey)
{
    imaging::Image image(side, side);
    for (std::uint8_t& byte : image.pixels())
        byte = grey;
    return image;
}

// The frames of the file as our reader gives them, by side.
std::map<int, imaging::Image> readBack(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(raw.data()), raw.size());
    std::map<int, imaging::Image> sides;
    const codecs::IcnsFramesResult frames = codecs::decodeIcnsFrames(bytes, {});
    EXPECT_TRUE(frames.ok()) << frames.detail();
    if (frames.ok()) {
        for (const codecs::IcnsFrame& frame : frames.frames())
            sides.emplace(frame.element.width, frame.image.image());
    }
    return sides;
}

std::vector<int> keysOf(const std::map<int, imaging::Image>& sides)
{
    std::vector<int> keys;
    for (const auto& [side, image] : sides)
        keys.push_back(side);
    return keys;
}

TEST(WriteFramesAsIcns, ExactFramesAreKeptAndSmallerSidesScaledFromTheLargest)
{
    support::ScratchFolder folder;
    const FrameList frames { Frame(flat(16, 10), "a.png"), Frame(flat(48, 20), "b.png"),
        Frame(flat(512, 30), "c.png") };
    const IcnsExportResult written = writeFramesAsIcns(frames, folder / "app.icns");
    ASSERT_TRUE(written.ok()) << written.detail();
    // 1024 only comes from a vector or a larger source: never enlarged from 512.
    EXPECT_EQ(written.value().leftOut, std::vector<int> { 1024 });
    const auto sides = readBack(folder / "app.icns");
    EXPECT_EQ(keysOf(sides), (std::vector<int> { 16, 32, 64, 128, 256, 512 }));
    EXPECT_EQ(sides.at(16), flat(16, 10));
    EXPECT_EQ(sides.at(512), flat(512, 30));
    // Made from the 512, not the 48 nearer in size: a flat picture stays flat either way, so the grey says.
    EXPECT_EQ(sides.at(32), flat(32, 30));
}

TEST(WriteFramesAsIcns, SidesOnlyEnlargingCouldFillAreLeftOutAndNamed)
{
    support::ScratchFolder folder;
    const IcnsExportResult written
        = writeFramesAsIcns({ Frame(flat(40, 9), "small.png") }, folder / "small.icns");
    ASSERT_TRUE(written.ok()) << written.detail();
    EXPECT_EQ(written.value().leftOut, (std::vector<int> { 64, 128, 256, 512, 1024 }));
    EXPECT_EQ(keysOf(readBack(folder / "small.icns")), (std::vector<int> { 16, 32 }));

    const IcnsExportResult none = writeFramesAsIcns({}, folder / "none.icns");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), ico::WriteError::NothingUsable);
    EXPECT_EQ(folder.names(), std::set<std::string> { "small.icns" });
}

TEST(WriteFramesAsIcns, AVectorGivesEveryMissingSideUpTo1024)
{
    support::ScratchFolder folder;
    const std::string svg = test::clippedMaskedSvg();
    codecs::VectorResult vector = codecs::loadSvg(std::as_bytes(std::span(svg)));
    ASSERT_TRUE(vector.ok()) << vector.detail();
    const FrameList frames { Frame(flat(16, 5), "hand.png"), Frame(flat(48, 0), "d.svg", vector.value()) };
    const IcnsExportResult written = writeFramesAsIcns(frames, folder / "v.icns");
    ASSERT_TRUE(written.ok()) << written.detail();
    EXPECT_TRUE(written.value().leftOut.empty());
    const auto sides = readBack(folder / "v.icns");
    EXPECT_EQ(keysOf(sides), (std::vector<int> { 16, 32, 64, 128, 256, 512, 1024 }));
    EXPECT_EQ(sides.at(16), flat(16, 5)); // drawn by hand for its size: kept
    const imaging::ScaledImages rendered = codecs::renderSvgToSizes(vector.value(),
        std::vector<imaging::PixelSize> { { 1024, 1024 } }, { .limits = { .maxSide = 1024 } });
    ASSERT_TRUE(rendered.ok());
    EXPECT_EQ(sides.at(1024), rendered.value()[0]);
}

TEST(WriteFramesAsIcns, ALargeSourceFillsOnlyTheSidesAskedForAboveTheFrames)
{
    support::ScratchFolder folder;
    const imaging::Image large = flat(1024, 77);
    const std::vector<int> sides { 512, 1024 };
    const IcnsExportResult written = writeFramesAsIcns({ Frame(flat(512, 1), "512.png") }, folder / "l.icns",
        { .sides = sides, .large = &large, .scale = {} });
    ASSERT_TRUE(written.ok()) << written.detail();
    const auto back = readBack(folder / "l.icns");
    EXPECT_EQ(keysOf(back), sides);
    EXPECT_EQ(back.at(512), flat(512, 1));
    EXPECT_EQ(back.at(1024), large);
}

} // namespace
} // namespace tessarine::frames
