// The favicon set and the Windows Store assets, read back from the files written: names, pixel sizes,
// opaque grounds, the maskable safe zone, and the text files parsed by readers nobody here wrote.
#include "frames/asset_sets.h"

#include "codecs/decode_image_file.h"
#include "codecs/icon_file_reader.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

namespace tessarine::frames {
namespace {

namespace fs = std::filesystem;
using imaging::Image;
using imaging::PixelSize;
using imaging::Rgb;

// A side x side picture opaque to its edges, the worst case for padding: every pixel must fit.
SetSource solidSource(int side, Rgb color = { 200, 30, 40 })
{
    auto picture = std::make_shared<Image>(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = picture->row(y) + x * 4;
            p[0] = color.b;
            p[1] = color.g;
            p[2] = color.r;
            p[3] = 255;
        }
    return { std::nullopt, picture, "/art/logo.png" };
}

std::vector<SetFile> made(const SetResult& result)
{
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.detail());
    return result.ok() ? result.value() : std::vector<SetFile> {};
}

std::map<std::string, const SetFile*> byName(const std::vector<SetFile>& files)
{
    std::map<std::string, const SetFile*> names;
    for (const SetFile& file : files)
        names[file.name] = &file;
    return names;
}

Image decoded(const fs::path& path)
{
    codecs::DecodeResult result = codecs::decodeImageFile(path);
    EXPECT_TRUE(result.ok()) << path;
    return result.ok() ? std::move(result).image() : Image {};
}

bool opaque(const Image& image)
{
    for (std::size_t i = 3; i < image.pixels().size(); i += 4)
        if (image.pixels()[i] != 255)
            return false;
    return true;
}

Rgb at(const Image& image, int x, int y)
{
    const std::uint8_t* p = image.row(y) + x * 4;
    return { p[2], p[1], p[0] };
}

// The box of the pixels that are not ground (or, without one, not transparent).
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1; // right and bottom exclusive
};
Box inkBox(const Image& image, const std::optional<Rgb>& ground)
{
    Box box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool ink = ground ? at(image, x, y) != *ground : image.row(y)[x * 4 + 3] != 0;
            if (!ink)
                continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
}

// Runs a Python snippet on path with Debian's interpreter; its standard output, or "failed".
std::string python(const std::string& script, const fs::path& path)
{
    const std::string command = "/usr/bin/python3 -c '" + script + "' '" + path.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return pipe && pclose(pipe.release()) == 0 ? out : "failed: " + out;
}

struct Written {
    support::ScratchFolder folder;
    std::vector<SetFile> files;

    explicit Written(std::vector<SetFile> made)
        : files(std::move(made))
    {
        for (const ExportedFile& file : writeSetFiles(files, folder.path()))
            EXPECT_TRUE(file.result.ok()) << file.path << ": " << file.result.detail();
    }
};

TEST(FaviconSet, WritesEveryFileAtItsSizeWithTheOpaqueOnesOnTheGround)
{
    SetOptions options;
    options.name = "Logo";
    options.background = Rgb { 10, 20, 30 };
    const Written set(made(makeFaviconSet(solidSource(600), options)));

    EXPECT_EQ(set.folder.names(),
        (std::set<std::string> { "favicon.ico", "favicon-96x96.png", "apple-touch-icon.png",
            "web-app-manifest-192x192.png", "web-app-manifest-512x512.png", "site.webmanifest",
            "favicon.html" }));
    const std::map<std::string, std::pair<int, bool>> pictures { // side, on the ground
        { "favicon-96x96.png", { 96, false } }, { "apple-touch-icon.png", { 180, true } },
        { "web-app-manifest-192x192.png", { 192, true } }, { "web-app-manifest-512x512.png", { 512, true } }
    };
    for (const auto& [name, expected] : pictures) {
        SCOPED_TRACE(name);
        const Image image = decoded(set.folder / name);
        EXPECT_EQ(image.width(), expected.first);
        EXPECT_EQ(image.height(), expected.first);
        // The one without a ground is the icon to its edges.
        EXPECT_TRUE(opaque(image));
        EXPECT_EQ(at(image, 0, 0), (expected.second ? Rgb { 10, 20, 30 } : Rgb { 200, 30, 40 }));
    }

    // Inset by the default margin, 10 % a side.
    const Box touch = inkBox(decoded(set.folder / "apple-touch-icon.png"), Rgb { 10, 20, 30 });
    EXPECT_EQ(touch.left, 18);
    EXPECT_EQ(touch.right, 162);
    EXPECT_EQ(touch.top, 18);
    EXPECT_EQ(touch.bottom, 162);

    std::ifstream ico(set.folder / "favicon.ico", std::ios::binary);
    const std::vector<char> chars { std::istreambuf_iterator<char>(ico), {} };
    const auto bytes = std::as_bytes(std::span(chars));
    const auto directory = codecs::readIconDirectory(bytes);
    ASSERT_TRUE(directory.ok());
    std::vector<int> sides;
    for (const auto& entry : directory.value())
        sides.push_back(entry.width);
    EXPECT_EQ(sides, (std::vector<int> { 16, 32, 48 }));
}

TEST(FaviconSet, MaskableIconsStayInsideTheSafeZoneCircle)
{
    const Written set(made(makeFaviconSet(solidSource(512), {})));
    for (const int side : { 192, 512 }) {
        SCOPED_TRACE(side);
        const Image image = decoded(
            set.folder / ("web-app-manifest-" + std::to_string(side) + "x" + std::to_string(side) + ".png"));
        ASSERT_TRUE(opaque(image));
        const double radius = side * 0.4;
        const double centre = side / 2.0;
        double farthest = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                if (at(image, x, y) == kDefaultFaviconBackground)
                    continue;
                // The pixel's corner farthest from the centre.
                const double dx = std::max(std::abs(x - centre), std::abs(x + 1 - centre));
                const double dy = std::max(std::abs(y - centre), std::abs(y + 1 - centre));
                farthest = std::max(farthest, std::hypot(dx, dy));
            }
        EXPECT_LE(farthest, radius);
        // And it uses the zone: a square icon reaches nearly to the circle.
        EXPECT_GT(farthest, radius - 2);
    }
}

TEST(FaviconSet, ManifestIsValidJsonNamingTheMaskableIcons)
{
    SetOptions options;
    options.name = "Say \"hi\"\\ <now>\n\xff"; // quotes, a backslash, a control and a byte no UTF-8 has
    options.background = Rgb { 0x12, 0xab, 0xef };
    const Written set(made(makeFaviconSet(solidSource(64), options)));
    const std::string script
        = "import json,sys\n"
          "m = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
          "print(ascii(m[\"name\"]), ascii(m[\"short_name\"]))\n"
          "for i in m[\"icons\"]: print(i[\"src\"], i[\"sizes\"], i[\"type\"], i[\"purpose\"])\n"
          "print(m[\"theme_color\"], m[\"background_color\"], m[\"display\"])\n";
    EXPECT_EQ(python(script, set.folder / "site.webmanifest"),
        "'Say \"hi\"\\\\ <now>\\n\\ufffd' 'Say \"hi\"\\\\ <now>\\n\\ufffd'\n"
        "web-app-manifest-192x192.png 192x192 image/png maskable\n"
        "web-app-manifest-512x512.png 512x512 image/png maskable\n"
        "#12abef #12abef standalone\n");
}

TEST(FaviconSet, AVectorSourceAddsItsOwnSvgAndLinksIt)
{
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                            "<rect width=\"10\" height=\"10\" fill=\"#0a0\"/></svg>";
    codecs::VectorResult vector = codecs::loadSvg(std::as_bytes(std::span(svg)));
    ASSERT_TRUE(vector.ok()) << vector.detail();
    const Written set(made(makeFaviconSet({ vector.value(), nullptr, "/art/logo.svg" }, {})));

    const auto files = byName(set.files);
    ASSERT_TRUE(files.count("favicon.svg"));
    EXPECT_EQ(std::string(files.at("favicon.svg")->bytes.begin(), files.at("favicon.svg")->bytes.end()),
        vector.value().text());
    for (const SetFile& file : set.files)
        EXPECT_FALSE(file.enlarged) << file.name << " from a 10 x 10 drawing";
    std::ifstream html(set.folder / "favicon.html");
    const std::string links { std::istreambuf_iterator<char>(html), {} };
    EXPECT_NE(links.find("href=\"/favicon.svg\""), std::string::npos) << links;
    EXPECT_NE(links.find("href=\"/site.webmanifest\""), std::string::npos) << links;
    // The SVG is no favicon.html line for a picture source.
    const std::vector<SetFile> fromPixels = made(makeFaviconSet(solidSource(64), {}));
    const auto pixels = byName(fromPixels);
    EXPECT_FALSE(pixels.count("favicon.svg"));
}

TEST(AssetSets, FilesNeedingMorePixelsThanThePictureHasAreMarkedEnlarged)
{
    const std::vector<SetFile> faviconFiles = made(makeFaviconSet(solidSource(40), {}));
    const auto favicon = byName(faviconFiles);
    const std::map<std::string, bool> expected { { "favicon.ico", true }, // its 48 entry
        { "favicon-96x96.png", true }, { "apple-touch-icon.png", true }, { "site.webmanifest", false } };
    for (const auto& [name, enlarged] : expected)
        EXPECT_EQ(favicon.at(name)->enlarged, enlarged) << name;

    const std::vector<SetFile> msixFiles = made(makeMsixSet(solidSource(40), {}));
    const auto msix = byName(msixFiles);
    EXPECT_FALSE(msix.at("Square44x44Logo.targetsize-40.png")->enlarged);
    EXPECT_TRUE(msix.at("Square44x44Logo.targetsize-48_altform-unplated.png")->enlarged);
    EXPECT_FALSE(msix.at("Square44x44Logo.scale-100.png")->enlarged); // 33 of 44
    EXPECT_TRUE(msix.at("StoreLogo.scale-100.png")->enlarged);
    EXPECT_TRUE(msix.at("Wide310x150Logo.scale-125.png")->enlarged); // 94 of 188
}

TEST(MsixSet, WritesEveryAssetAtMicrosoftsSizes)
{
    const Written set(made(makeMsixSet(solidSource(600), {})));
    std::map<std::string, PixelSize> expected;
    for (const int side : { 16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256 })
        for (const char* form : { "", "_altform-unplated", "_altform-lightunplated" })
            expected["Square44x44Logo.targetsize-" + std::to_string(side) + form + ".png"] = { side, side };
    const std::vector<int> scales { 100, 125, 150, 200, 400 };
    const std::map<std::string, std::vector<PixelSize>> scaled {
        { "Square44x44Logo", { { 44, 44 }, { 55, 55 }, { 66, 66 }, { 88, 88 }, { 176, 176 } } },
        { "Square150x150Logo", { { 150, 150 }, { 188, 188 }, { 225, 225 }, { 300, 300 }, { 600, 600 } } },
        { "Wide310x150Logo", { { 310, 150 }, { 388, 188 }, { 465, 225 }, { 620, 300 }, { 1240, 600 } } },
        { "StoreLogo", { { 50, 50 }, { 63, 63 }, { 75, 75 }, { 100, 100 }, { 200, 200 } } },
    };
    for (const auto& [asset, sizes] : scaled)
        for (std::size_t i = 0; i < scales.size(); ++i)
            expected[asset + ".scale-" + std::to_string(scales[i]) + ".png"] = sizes[i];

    std::set<std::string> names { "manifest-snippet.xml" };
    for (const auto& [name, size] : expected) {
        names.insert(name);
        const Image image = decoded(set.folder / name);
        EXPECT_EQ((PixelSize { image.width(), image.height() }), size) << name;
    }
    EXPECT_EQ(set.folder.names(), names);

    // Target sizes need no padding; the tiles keep the icon within half their height, centred.
    EXPECT_EQ(
        inkBox(decoded(set.folder / "Square44x44Logo.targetsize-24_altform-unplated.png"), {}).right, 24);
    const Box wide = inkBox(decoded(set.folder / "Wide310x150Logo.scale-200.png"), {});
    EXPECT_EQ(wide.bottom - wide.top, 150);
    EXPECT_EQ(wide.left, 620 - wide.right);
    EXPECT_EQ(wide.top, 300 - wide.bottom);
}

TEST(MsixSet, TilesStandOnTheBackgroundWhenOneIsSet)
{
    SetOptions options;
    options.background = Rgb { 0, 90, 160 };
    // A picture with a transparent edge: what is opaque there came from the ground.
    SetSource source = solidSource(300);
    auto edged = std::make_shared<Image>(*source.picture);
    for (int x = 0; x < 300; ++x)
        edged->row(0)[x * 4 + 3] = edged->row(299)[x * 4 + 3] = 0;
    source.picture = edged;
    const std::vector<SetFile> made300 = made(makeMsixSet(source, options));
    const auto files = byName(made300);
    for (const std::string name : { "Wide310x150Logo.scale-100.png", "Square150x150Logo.scale-100.png",
             "Square44x44Logo.scale-100.png", "Square44x44Logo.targetsize-32.png" }) {
        const auto decodedBytes = codecs::decodeImageBytes(std::as_bytes(std::span(files.at(name)->bytes)));
        ASSERT_TRUE(decodedBytes.ok());
        const Image& image = decodedBytes.image();
        const bool plated = name.find("targetsize") == std::string::npos;
        EXPECT_EQ(opaque(image), plated) << name; // target sizes stay unplated: Windows plates them
        if (plated) {
            EXPECT_EQ(at(image, 0, 0), (Rgb { 0, 90, 160 })) << name;
        }
    }
}

TEST(MsixSet, ManifestSnippetIsWellFormedAndNamesTheAssets)
{
    SetOptions options;
    options.name = "Tom & \"Jerry\" <3";
    const Written set(made(makeMsixSet(solidSource(64), options)));
    const std::string script
        = "import sys, xml.etree.ElementTree as ET\n"
          "u = \"{http://schemas.microsoft.com/appx/manifest/uap/windows10}\"\n"
          "f = \"{http://schemas.microsoft.com/appx/manifest/foundation/windows10}\"\n"
          "root = ET.parse(sys.argv[1]).getroot()\n"
          "v = root.find(f + \"Applications/\" + f + \"Application/\" + u + \"VisualElements\")\n"
          "print(v.get(\"DisplayName\"), v.get(\"BackgroundColor\"))\n"
          "print(v.get(\"Square150x150Logo\"), v.get(\"Square44x44Logo\"))\n"
          "print(v.find(u + \"DefaultTile\").get(\"Wide310x150Logo\"), root.find(f + \"Properties/\" + f + "
          "\"Logo\").text)\n";
    EXPECT_EQ(python(script, set.folder / "manifest-snippet.xml"),
        "Tom & \"Jerry\" <3 transparent\n"
        "Assets\\Square150x150Logo.png Assets\\Square44x44Logo.png\n"
        "Assets\\Wide310x150Logo.png Assets\\StoreLogo.png\n");
}

TEST(AssetSets, ALinkInTheFolderIsNeverWrittenThrough)
{
    support::ScratchFolder folder;
    std::ofstream(folder / "elsewhere.txt") << "kept";
    fs::create_symlink(folder / "elsewhere.txt", folder / "favicon.html");
    const std::vector<SetFile> files = made(makeFaviconSet(solidSource(64), {}));
    int refused = 0;
    for (const ExportedFile& file : writeSetFiles(files, folder.path())) {
        const bool isLink = file.path.filename() == "favicon.html";
        EXPECT_EQ(file.result.ok(), !isLink) << file.path;
        refused += isLink ? 1 : 0;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(fs::is_symlink(folder / "favicon.html"));
    std::ifstream kept(folder / "elsewhere.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    EXPECT_TRUE(fs::exists(folder / "apple-touch-icon.png"));
}

TEST(AssetSets, TheSourceIsTheRememberedVectorElseTheLargestFrame)
{
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>";
    codecs::VectorResult vector = codecs::loadSvg(std::as_bytes(std::span(svg)));
    ASSERT_TRUE(vector.ok());
    FrameList frames;
    frames.emplace_back(Image(16, 16), "small.png");
    frames.emplace_back(Image(48, 48), "large.png");
    EXPECT_EQ(setSourceOf(frames)->path, "large.png");
    frames.emplace_back(Image(8, 8), "drawing.svg", vector.value());
    const std::optional<SetSource> source = setSourceOf(frames);
    EXPECT_TRUE(source->vector.has_value());
    EXPECT_EQ(source->path, "drawing.svg");
    EXPECT_FALSE(setSourceOf({}).has_value());
}

} // namespace
} // namespace tessarine::frames
