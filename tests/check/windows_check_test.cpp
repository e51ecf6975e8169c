// Which frame Windows uses where, and the problems the check reports, in the exact words users read.
#include "check/check_words.h"
#include "check/icon_check.h"
#include "check/windows_use.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine::check {
namespace {

using imaging::PixelSize;
using Lines = std::vector<std::string>;

// One row of the rule table: the frames on offer, the side in pixels that is needed, and the
// expected choice. The choice names its frame by index into frames, so the order of the list
// matters to the expected value though not to the rule.
struct RuleCase {
    const char* name;
    std::vector<PixelSize> frames;
    int size;
    // Empty when there is no frame to choose from.
    std::optional<FrameChoice> want;
};

// An exact side wins, then the smallest larger frame, then the largest smaller one. With 16, 32
// and 48 on offer, a need of 24 has no exact frame, the larger ones are 32 and 48, and the smaller
// of these, index 1, is scaled down. A need of 64 has nothing larger, so 48, index 2, is scaled
// up.
TEST(WindowsRule, ExactElseNextLargerScaledDownElseLargestScaledUp)
{
    const RuleCase cases[] = {
        { "exact", { { 16, 16 }, { 32, 32 }, { 48, 48 } }, 32, FrameChoice { 1, FrameFit::Exact } },
        { "next larger, not the largest", { { 16, 16 }, { 32, 32 }, { 48, 48 } }, 24,
            FrameChoice { 1, FrameFit::ScaledDown } },
        { "list in any order", { { 48, 48 }, { 16, 16 }, { 32, 32 } }, 20,
            FrameChoice { 2, FrameFit::ScaledDown } },
        { "only smaller: the largest", { { 16, 16 }, { 32, 32 }, { 48, 48 } }, 64,
            FrameChoice { 2, FrameFit::ScaledUp } },
        { "only larger: the smallest of them", { { 128, 128 }, { 64, 64 } }, 16,
            FrameChoice { 1, FrameFit::ScaledDown } },
        { "only one frame, larger", { { 48, 48 } }, 16, FrameChoice { 0, FrameFit::ScaledDown } },
        { "only one frame, exact", { { 48, 48 } }, 48, FrameChoice { 0, FrameFit::Exact } },
        { "only one frame, smaller", { { 48, 48 } }, 256, FrameChoice { 0, FrameFit::ScaledUp } },
        { "256 absent", { { 16, 16 }, { 24, 24 }, { 32, 32 }, { 48, 48 } }, 256,
            FrameChoice { 3, FrameFit::ScaledUp } },
        { "a frame counts by its longer side", { { 40, 32 }, { 48, 48 } }, 40,
            FrameChoice { 0, FrameFit::Exact } },
        { "a square frame wins over one of the same side", { { 32, 24 }, { 32, 32 } }, 32,
            FrameChoice { 1, FrameFit::Exact } },
        { "no frames", {}, 16, std::nullopt },
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(chooseFrame(c.frames, c.size), c.want) << c.name;
}

TEST(WindowsRule, EveryPlaceAtEveryScaleInTableOrder)
{
    const std::vector<PixelSize> one { { 32, 32 } };
    const std::vector<PlaceUse> uses = windowsUses(one);
    ASSERT_EQ(uses.size(), 28u);
    Lines lines;
    for (const PlaceUse& use : uses)
        lines.push_back(check::useLine(use, one));
    EXPECT_EQ(lines.front(), "title bar 100%: 16x16 from 32x32 scaled down");
    EXPECT_EQ(lines[1], "title bar 125%: 20x20 from 32x32 scaled down");
    EXPECT_EQ(lines[3], "title bar 200%: 32x32 from 32x32 exact");
    EXPECT_EQ(lines[4], "taskbar 100%: 24x24 from 32x32 scaled down");
    EXPECT_EQ(lines[7], "taskbar 200%: 48x48 from 32x32 scaled up");
    EXPECT_EQ(lines[8], "start menu 100%: 32x32 from 32x32 exact");
    EXPECT_EQ(lines[12], "explorer small 100%: 16x16 from 32x32 scaled down");
    EXPECT_EQ(lines[16], "explorer medium 100%: 48x48 from 32x32 scaled up");
    EXPECT_EQ(lines[23], "explorer large 200%: 192x192 from 32x32 scaled up");
    // The largest place stays at 256 at 200% instead of growing to 512.
    EXPECT_EQ(lines.back(), "explorer extra large 200%: 256x256 from 32x32 scaled up");
    // Without frames the list is empty, not 28 uses without a choice.
    EXPECT_TRUE(windowsUses({}).empty());
}

// A frame that shows well on both taskbars: opaque dark blue.
imaging::Image solid(int width, int height, std::uint8_t alpha = 255, imaging::Rgb color = { 20, 60, 160 })
{
    imaging::Image image(width, height);
    auto pixels = image.pixels();
    // Steps over whole pixels of four bytes, blue first and alpha last. The colour is stored as
    // given, not multiplied by alpha.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = color.b;
        pixels[i + 1] = color.g;
        pixels[i + 2] = color.r;
        pixels[i + 3] = alpha;
    }
    return image;
}

// An icon of the given frames, each stored as a 32-bit bitmap entry.
struct Fixture {
    // Owns the images that facts.frames points to, so it must not be resized or replaced once the
    // constructor has run.
    std::vector<imaging::Image> pictures;
    IconFacts facts;

    // Fills both lists in step, so frame i and entry i describe the same picture. The default file
    // size of 0 keeps the large file problem out of tests that are not about it.
    explicit Fixture(std::vector<imaging::Image> frames, std::uint64_t fileBytes = 0)
        : pictures(std::move(frames))
    {
        for (const imaging::Image& picture : pictures) {
            // The loop variable is a reference, so this is the address of the element in pictures,
            // not of a copy. The false marks the frame as a bitmap, not PNG.
            facts.frames.push_back({ &picture, false });
            facts.entries.push_back({ { picture.width(), picture.height() }, 32 });
        }
        facts.fileBytes = fileBytes;
    }

    // Runs the check anew on each call, so a test can change facts and ask again.
    Lines problems() const
    {
        Lines lines;
        for (const Problem& problem : checkIcon(facts))
            lines.push_back(check::problemLine(problem));
        return lines;
    }
};

// One opaque square frame for each minimum size. The tests below rely on the order: index 1 is 24,
// 2 is 32, 3 is 48, and the last is 256.
std::vector<imaging::Image> fullSet()
{
    std::vector<imaging::Image> frames;
    for (const int size : kMinimumSizes)
        frames.push_back(solid(size, size));
    return frames;
}

TEST(WindowsCheck, TheMinimumSetOfOpaqueSquareFramesHasNoProblem)
{
    EXPECT_EQ(Fixture(fullSet(), 300'000).problems(), Lines {})
        << "its 256 frame a bitmap, but the file is small";
    // An icon without frames reports nothing, not one missing frame per minimum size.
    EXPECT_EQ(Fixture({}).problems(), Lines {});
}

// Each block starts from a fresh full set and makes one change. The whole list of lines is
// compared, so an unexpected second problem fails too.
TEST(WindowsCheck, EachProblemInItsOwnWords)
{
    {
        std::vector<imaging::Image> frames = fullSet();
        // Without the 24 the taskbar falls back to the 32 scaled down. Only the missing size is
        // reported, since scaling down is no problem in itself.
        frames.erase(frames.begin() + 1);
        EXPECT_EQ(
            Fixture(std::move(frames)).problems(), Lines { "problem: no 24x24 frame (taskbar at 100%)" });
    }
    {
        std::vector<imaging::Image> frames = fullSet();
        // Explorer extra large needs 256 at all four scales, so the 192 is scaled up four times
        // and each gets its own line. Explorer large at 200% needs exactly 192 and stays silent.
        frames.back() = solid(192, 192);
        EXPECT_EQ(Fixture(std::move(frames)).problems(),
            (Lines { "problem: no 256x256 frame (explorer extra large at 100%)",
                "problem: 192x192 frame scaled up to 256x256 (explorer extra large at 100%)",
                "problem: 192x192 frame scaled up to 256x256 (explorer extra large at 125%)",
                "problem: 192x192 frame scaled up to 256x256 (explorer extra large at 150%)",
                "problem: 192x192 frame scaled up to 256x256 (explorer extra large at 200%)" }));
    }
    {
        std::vector<imaging::Image> frames = fullSet();
        // A new image starts fully transparent. It has no visible outline, so no contrast problem
        // joins the one expected here.
        frames[2] = imaging::Image(32, 32);
        EXPECT_EQ(
            Fixture(std::move(frames)).problems(), Lines { "problem: 32x32 frame is fully transparent" });
    }
    {
        std::vector<imaging::Image> frames = fullSet();
        frames.push_back(solid(40, 32));
        EXPECT_EQ(Fixture(std::move(frames)).problems(), Lines { "problem: 40x32 frame is not square" });
    }
    {
        Fixture icon(fullSet());
        // Only an entry is added, no frame, because duplicates are judged from the entries alone.
        // Numbers count from 0: the set fills 0 to 4 with its 32 at 2, so the new entry is 5.
        icon.facts.entries.push_back({ { 32, 32 }, 32 });
        icon.facts.entries.push_back({ { 32, 32 }, 8 }); // another depth is no duplicate
        EXPECT_EQ(icon.problems(), Lines { "problem: entries 2 and 5 are both 32x32 at 32 bits per pixel" });
        // The 8-bit entry took number 6, so this one is 7. With three alike the wording changes
        // from "both" to "all".
        icon.facts.entries.push_back({ { 32, 32 }, 32 });
        EXPECT_EQ(
            icon.problems(), Lines { "problem: entries 2, 5 and 7 are all 32x32 at 32 bits per pixel" });
    }
    {
        // 1,363,149 / 1,048,576 is 1.3 after rounding, so a MB here is 1024 * 1024 bytes.
        Fixture icon(fullSet(), 1'363'149);
        EXPECT_EQ(icon.problems(),
            Lines { "problem: file is 1.3 MB and its 256x256 frame is a bitmap; store it as PNG (--png-from "
                    "256)" });
        // PNG storage alone silences the problem, with the file size unchanged.
        icon.facts.frames.back().isPng = true;
        EXPECT_EQ(icon.problems(), Lines {});
        // Back to a bitmap, so that only the file size can keep the next check silent.
        icon.facts.frames.back().isPng = false;
        icon.facts.fileBytes = kLargeIconBytes;
        EXPECT_EQ(icon.problems(), Lines {}) << "exactly 1 MB is not above it";
    }
}

// Grey at half opacity: too close to the light taskbar on it, and to the dark one on that.
constexpr imaging::Rgb kGrey { 140, 140, 140 };

TEST(WindowsCheck, AnOutlineTooFaintOnBothTaskbarsOnHalfOfIt)
{
    {
        std::vector<imaging::Image> frames = fullSet();
        frames[3] = solid(48, 48, 128, kGrey);
        EXPECT_EQ(Fixture(std::move(frames)).problems(),
            Lines { "problem: 48x48 frame's outline is below 3:1 contrast with both the light and the dark "
                    "taskbar on "
                    "100% of it" });
    }
    // The left half faint, the right half black: exactly half the outline, which is enough.
    imaging::Image half = solid(32, 32, 255, { 0, 0, 0 });
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            // Grey has equal channels, so its red value serves for all three colour bytes.
            std::uint8_t* pixel = half.row(y) + x * 4;
            pixel[0] = pixel[1] = pixel[2] = kGrey.r;
            pixel[3] = 128;
        }
    std::vector<imaging::Image> frames = fullSet();
    // The outline of a 32 x 32 square has 4 * 32 - 4 = 124 pixels. The left half holds 16 at the
    // top, 16 at the bottom and 30 more down the side, 62 in all, which gives the 50% below.
    frames[2] = half;
    // Passes a copy, so the same vector can serve the later cases, which replace single frames in
    // it.
    EXPECT_EQ(Fixture(frames).problems(),
        Lines { "problem: 32x32 frame's outline is below 3:1 contrast with both the light and the dark "
                "taskbar on "
                "50% of it" });
    // Only the outline counts: faint pixels inside a black border are not judged.
    imaging::Image framed = solid(32, 32, 128, kGrey);
    // Each i sets one pixel on the top, bottom, left and right edge, so one pass closes the
    // border; corners are just written twice. The 30 x 30 pixels inside stay faint.
    for (int i = 0; i < 32; ++i)
        for (const auto& [x, y] :
            { std::pair { i, 0 }, std::pair { i, 31 }, std::pair { 0, i }, std::pair { 31, i } }) {
            std::uint8_t* pixel = framed.row(y) + x * 4;
            pixel[0] = pixel[1] = pixel[2] = 0;
            pixel[3] = 255;
        }
    frames[2] = framed;
    EXPECT_EQ(Fixture(frames).problems(), Lines {});
    // Black alone reaches 3:1 on the light taskbar, white alone on the dark one.
    frames[2] = solid(32, 32, 255, { 0, 0, 0 });
    frames[3] = solid(48, 48, 255, { 255, 255, 255 });
    // A pixel counts as faint only if it fails on both taskbars, so passing on either one is
    // enough here.
    EXPECT_EQ(Fixture(frames).problems(), Lines {});
}

// Tests lowContrastOn directly, against one ground at a time, where the icon check needs both to
// fail. The same black frame that passes above is therefore faint on the dark ground here.
TEST(WindowsCheck, EachThemesTaskbarAloneJudgesItsUnplatedIcon)
{
    // Windows checks an unplated icon against the one taskbar of its theme: black fails on dark only,
    // white on light only; a half-transparent grey carries on neither.
    const struct {
        imaging::Rgb color;
        std::uint8_t alpha;
        bool faintOnLight;
        bool faintOnDark;
    } cases[] {
        { { 0, 0, 0 }, 255, false, true },
        { { 255, 255, 255 }, 255, true, false },
        { kGrey, 128, true, true },
    };
    for (const auto& c : cases) {
        const imaging::Image picture = solid(24, 24, c.alpha, c.color);
        // A value means the outline is too faint on that ground, and none means it is not. The
        // cast prints the channel as a number instead of a character.
        EXPECT_EQ(lowContrastOn(picture, kLightTaskbar).has_value(), c.faintOnLight) << int(c.color.r);
        EXPECT_EQ(lowContrastOn(picture, kDarkTaskbar).has_value(), c.faintOnDark) << int(c.color.r);
    }
    // The value is the faint share of the outline in percent.
    EXPECT_EQ(lowContrastOn(solid(24, 24, 255, { 0, 0, 0 }), kDarkTaskbar), 100);
    EXPECT_EQ(lowContrastOn(imaging::Image(24, 24), kDarkTaskbar), std::nullopt); // nothing visible
}

} // namespace
} // namespace tessarine::check
