// Scale on the selected frame, and pictures above the frame limit scaled down on import.
#include "editor_fixture.h"

#include "editor/messages.h"
#include "imaging/allocation_probe.h"
#include "imaging/resample.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

namespace tessarine::editor {
namespace {

using Lines = std::vector<std::string>;

// A picture with soft colour and alpha ramps, so a wrong scaling shows in its pixels.
imaging::Image ramps(int width, int height)
{
    imaging::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each pixel takes four bytes in its row. The cast comes before the multiplication, so
            // the offset is computed as std::size_t and not as int.
            std::uint8_t* p = image.row(y) + static_cast<std::size_t>(x) * 4;
            // Dividing by the width keeps the value below 255, so the cast to a byte loses
            // nothing: with width 64 the last column gives 63 * 255 / 64 = 251.
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = 200;
            // Alpha grows along the diagonal from 0 in the top left corner; in a 64 x 64 picture
            // the opposite corner has 126 * 255 / 128 = 251.
            p[3] = static_cast<std::uint8_t>((x + y) * 255 / (width + height));
        }
    }
    return image;
}

// Tests call setUp themselves with the sides they need. It is not GoogleTest's SetUp hook, which
// is spelled with a capital and runs without being called.
class Scale : public EditorTest {
protected:
    // A saved document of square frames made by hand, the one of side source selected and holding ramps.
    void setUp(const std::vector<int>& sides, int source)
    {
        frames::FrameList list;
        std::optional<int> selected;
        for (const int side : sides) {
            imaging::Image picture = side == source ? ramps(side, side) : imaging::Image(side, side);
            // The index is read before the frame is appended, so it is the row the frame is about
            // to get: sides 16, 32, 32, 64 with source 64 select row 3. Were the source side
            // listed twice, the last one would be selected.
            if (side == source)
                selected = static_cast<int>(list.size());
            // The path records the side, and frames scaled from this one carry the same path. That
            // is how the tests tell a kept "made-32" from a 32 x 32 frame made out of "made-64".
            list.emplace_back(std::move(picture), "made-" + std::to_string(side));
        }
        editor.resetDocument(frames::Document(std::move(list), selected));
        // Cleared after the reset, so that the tests count just the notices sent by the command
        // they run.
        notices.clear();
    }

    // Reads the first prompt in the log, so the scale dialog must be the first thing shown since
    // the log was last cleared. With an empty log, at(0) throws.
    const ScaleOffer& offer() const { return *prompter.log.at(0).scaleOffer; }
};

// An empty remembered stands for the first use of the dialog; ticked is what the dialog must then
// offer.
struct OfferCase {
    const char* name;
    int sourceWidth;
    int sourceHeight;
    std::optional<ScaleChoice> remembered;
    std::vector<int> ticked;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const OfferCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScaleDefaults : public Scale, public ::testing::WithParamInterface<OfferCase> { };

TEST_P(ScaleDefaults, FirstTimeSizesNotLargerThanTheSourceOtherwiseTheRememberedChoice)
{
    const OfferCase c = GetParam();
    loadFrames({ { c.sourceWidth, c.sourceHeight } });
    // Cancelling is enough here: the offer is recorded when the dialog shows, whatever the answer
    // is.
    prompter.scaleChoices.push_back(std::nullopt);
    // The lambda reads c by reference, so c has to be alive while scaleSelected runs.
    session.scaler.setScaleMemory({ [&] { return c.remembered; }, {} });
    session.scaler.scaleSelected();
    ASSERT_EQ(prompter.transcript(), (Lines { "scale: Scale" }));
    EXPECT_EQ(offer().preset.sizes, c.ticked);
    // Without a remembered choice the whole preset is compared: the ticked sizes, no size of the
    // user's own, and Replace off. With one, it must come back in full, including its 100 x 50
    // size and Replace.
    EXPECT_EQ(offer().preset, c.remembered.value_or(ScaleChoice { c.ticked, std::nullopt, false }));
}

// For the 40 x 40 source 48 and 256 would enlarge, which leaves 16, 24 and 32; for 8 x 8 nothing
// is left to tick. The remembered case keeps 128 although its source is also 40 x 40, because the
// limit applies to the first-time default and not to a remembered choice.
INSTANTIATE_TEST_SUITE_P(Table, ScaleDefaults,
    ::testing::Values(OfferCase { "large", 512, 512, std::nullopt, { 16, 24, 32, 48, 256 } },
        OfferCase { "exact", 256, 256, std::nullopt, { 16, 24, 32, 48, 256 } },
        OfferCase { "small", 40, 40, std::nullopt, { 16, 24, 32 } },
        // Fitted into 256 x 256 a 300 x 100 picture shrinks, so 256 is not an enlargement.
        OfferCase { "wide", 300, 100, std::nullopt, { 16, 24, 32, 48, 256 } },
        OfferCase { "tiny", 8, 8, std::nullopt, {} },
        OfferCase { "remembered", 40, 40, ScaleChoice { { 20, 128 }, imaging::PixelSize { 100, 50 }, true },
            { 20, 128 } }),
    support::byName);

TEST_F(Scale, OfferMarksSizesInTheListAsExistingAndLargerThanTheSourceAsEnlarged)
{
    setUp({ 16, 20, 40 }, 40);
    prompter.scaleChoices.push_back(std::nullopt);
    session.scaler.scaleSelected();
    EXPECT_EQ(offer().source, (imaging::PixelSize { 40, 40 }));
    for (const int side : { 16, 20, 40 })
        EXPECT_TRUE(offer().isExisting({ side, side })) << side;
    EXPECT_FALSE(offer().isExisting({ 24, 24 }));
    // Both sides must match one frame. 20 and 16 each occur as a side in the list, but no frame is
    // 20 x 16.
    EXPECT_FALSE(offer().isExisting({ 20, 16 }));
    // The source's own size counts as existing but not as enlarged, since the scale factor is
    // exactly 1.
    EXPECT_FALSE(offer().isEnlarged({ 40, 40 }));
    EXPECT_TRUE(offer().isEnlarged({ 48, 48 }));
    // The smaller factor decides: 48 / 40 is 1.2 but 30 / 40 is 0.75, so the picture is drawn at
    // 30 x 30.
    EXPECT_FALSE(offer().isEnlarged({ 48, 30 })); // fitted, it still shrinks
}

// sizes and paths run in parallel, one entry for each row of the list after the command.
struct ReplaceCase {
    const char* name;
    bool replaceExisting;
    std::vector<Size> sizes; // after OK
    std::vector<std::string> paths; // which frame came from where
    int selected; // the source's new row
};

void PrintTo(const ReplaceCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScaleReplace : public Scale, public ::testing::WithParamInterface<ReplaceCase> { };

// The hand-made 16 and both 32s are kept unless Replace is ticked; the source is never replaced by itself.
TEST_P(ScaleReplace, AddsNewSizesAndReplacesExistingOnlyWhenTicked)
{
    const ReplaceCase c = GetParam();
    setUp({ 16, 32, 32, 64 }, 64);
    // Against the list 16, 32, 32, 64 this mixes the cases: 24, 128 and 24 x 12 are new, 16 and 32
    // exist as other frames, and 64 is the size of the source itself.
    const ScaleChoice choice { { 16, 24, 32, 64, 128 }, imaging::PixelSize { 24, 12 }, c.replaceExisting };
    prompter.scaleChoices.push_back(choice);
    EXPECT_EQ(session.scaler.scaleSelected(), choice);

    EXPECT_EQ(frameSizes(doc()), c.sizes);
    EXPECT_EQ(framePaths(doc()), c.paths);
    EXPECT_EQ(doc().selectedIndex(), c.selected);
    EXPECT_TRUE(doc().selected()->picture() == ramps(64, 64));
    EXPECT_FALSE(editor.isSaved());
    // One notice covers the whole set of added and replaced frames.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].framesResized);
    EXPECT_FALSE(notices[0].loaded); // the zoom stays
    // The made frames hold the source fitted into their sizes, scaled as one set.
    std::vector<imaging::PixelSize> made;
    std::vector<const imaging::Image*> pictures;
    for (const frames::Frame& frame : doc().frames()) {
        // The source has the same path as the frames made from it, so its width is what leaves it
        // out. The pointers collected here refer into the document, which must not change before
        // they are compared.
        if (frame.sourcePath() == "made-64" && frame.width() != 64) {
            made.push_back({ frame.width(), frame.height() });
            pictures.push_back(&frame.picture());
        }
    }
    // The results come in the order of the sizes passed in, so made, pictures and expected share
    // one index.
    const std::vector<imaging::Image> expected = imaging::scaleToSizes(ramps(64, 64), made).value();
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_TRUE(*pictures[i] == expected[i]) << made[i].width << "x" << made[i].height;
}

// Rows are ordered by area, so 24 x 12 (288) falls between 16 x 16 (256) and 24 x 24 (576).
// Skipping keeps four frames and adds three, with the source at row 5. Replacing puts one new 32 x
// 32 in place of both old ones, so six frames remain and the source moves up to row 4.
INSTANTIATE_TEST_SUITE_P(Table, ScaleReplace,
    ::testing::Values(
        ReplaceCase { "skip", false,
            { { 16, 16 }, { 24, 12 }, { 24, 24 }, { 32, 32 }, { 32, 32 }, { 64, 64 }, { 128, 128 } },
            { "made-16", "made-64", "made-64", "made-32", "made-32", "made-64", "made-64" }, 5 },
        ReplaceCase { "replace", true,
            { { 16, 16 }, { 24, 12 }, { 24, 24 }, { 32, 32 }, { 64, 64 }, { 128, 128 } },
            { "made-64", "made-64", "made-64", "made-64", "made-64", "made-64" }, 4 }),
    support::byName);

TEST_F(Scale, TheSourceStaysSelectedAheadOfNewFramesOfItsArea)
{
    // 32 x 32 and 64 x 16 both cover 1024 pixels, so area alone cannot order them; the tie has to
    // leave the source first.
    setUp({ 16, 32 }, 32);
    prompter.scaleChoices.push_back(ScaleChoice { {}, imaging::PixelSize { 64, 16 }, false });
    session.scaler.scaleSelected();
    EXPECT_EQ(frameSizes(doc()), (std::vector<Size> { { 16, 16 }, { 32, 32 }, { 64, 16 } }));
    EXPECT_EQ(doc().selectedIndex(), 1);
}

TEST_F(Scale, CancelOrNothingNewChangesNothing)
{
    setUp({ 16, 32 }, 32);
    prompter.scaleChoices.push_back(std::nullopt);
    EXPECT_EQ(session.scaler.scaleSelected(), std::nullopt);

    // Every ticked size exists and Replace is not ticked: the user is told, the choice still remembered.
    prompter.scaleChoices.push_back(ScaleChoice { { 16, 32 }, std::nullopt, false });
    // The result holds the confirmed choice even though no frame was added; an empty result is
    // kept for a cancelled dialog.
    EXPECT_TRUE(session.scaler.scaleSelected());
    EXPECT_EQ(prompter.transcript(),
        (Lines { "scale: Scale", "scale: Scale", "info: All chosen sizes already exist." }));
    EXPECT_TRUE(notices.empty());

    EXPECT_EQ(frameSizes(doc()), (std::vector<Size> { { 16, 16 }, { 32, 32 } }));
    EXPECT_EQ(doc().selectedIndex(), 1);
    EXPECT_TRUE(editor.isSaved());
    EXPECT_TRUE(prompter.drained());
}

// A scaling that fails is an error with its reason, and no frame is made, missing or empty.
TEST_F(Scale, AScalingThatFailsIsToldWithItsReasonAndChangesNothing)
{
    setUp({ 16, 64 }, 64);
    const frames::Document before = doc();
    // 24 x 24 needs 2304 bytes and would fit under the ceiling below, while 256 x 256 does not.
    // The size that could be made must not be added on its own.
    prompter.scaleChoices.push_back(ScaleChoice { { 24, 256 }, std::nullopt, false });
    {
        // A 256 x 256 picture needs 256 KiB.
        const imaging::testing::AllocationCeiling ceiling(128 * 1024);
        // The ceiling ends with this block, so the comparisons after it can allocate freely.
        EXPECT_TRUE(session.scaler.scaleSelected());
    }
    EXPECT_EQ(prompter.transcript(), (Lines { "scale: Scale", "error: The picture could not be scaled." }));
    EXPECT_EQ(prompter.log.back().detail, "out of memory");
    EXPECT_EQ(doc(), before);
    EXPECT_FALSE(editor.canUndo());
    EXPECT_TRUE(editor.isSaved());
    EXPECT_TRUE(notices.empty());
}

// Frames made by Scale count against the job's budget as imported ones do.
TEST_F(Scale, NewSizesBeyondTheJobBudgetAreRefusedAndChangeNothing)
{
    // As many 512 x 512 frames as the budget holds, sharing one picture.
    const frames::SharedPicture picture = std::make_shared<const imaging::Image>(512, 512);
    // The frames share one picture, so the test holds the pixels of a single 512 x 512 image while
    // the budget counts each frame in full. The division rounds down, so the 16 x 16 frame added
    // below goes over the budget as long as fewer than 256 pixels are left.
    frames::FrameList list(
        static_cast<std::size_t>(frames::kJobPixels / (512 * 512)), frames::Frame(picture, "full"));
    editor.resetDocument(frames::Document(std::move(list), 0));
    const frames::Document before = doc();
    prompter.scaleChoices.push_back(ScaleChoice { { 16 }, std::nullopt, false });
    EXPECT_TRUE(session.scaler.scaleSelected());
    EXPECT_EQ(
        prompter.transcript(), (Lines { "scale: Scale", "warning: Frames together too large. (full)" }));
    EXPECT_EQ(doc(), before);
    EXPECT_FALSE(editor.canUndo());
}

struct ScaleDownCase {
    const char* name;
    Answer answer;
    std::vector<Size> sizes;
};

void PrintTo(const ScaleDownCase& c, std::ostream* out)
{
    *out << c.name;
}

class ImportScaleDown : public EditorTest, public ::testing::WithParamInterface<ScaleDownCase> { };

// Yes fits the picture into 512 x 512; No skips it, and either way the import goes on.
TEST_P(ImportScaleDown, AsksWithAWarningAndGoesOnWithTheNextFile)
{
    const ScaleDownCase c = GetParam();
    loadFrames({ { 8, 8 } });
    const std::string big = files.add("big.png", ramps(1024, 600));
    const std::string after = files.image("after.png", 4, 4);
    // The small picture comes second, so its frame in the result shows that the import went on
    // after either answer.
    prompter.filesToOpen.push_back({ big, after });
    prompter.answers.push_back(c.answer);
    session.importer.importImages(true);

    EXPECT_EQ(prompter.transcript(),
        (Lines { "open: Open Images...",
            "ask warning: Image size larger than 512x512. Scale it down to fit? (big.png)" }));
    EXPECT_EQ(frameSizes(doc()), c.sizes);
    if (c.answer == Answer::Yes) {
        // The scaled picture has the largest area, so it is the last frame. 1024 x 600 shrinks by
        // half to 512 x 300, within a frame of 512 x 512.
        EXPECT_TRUE(
            doc().frames().back().picture() == imaging::scaleToFit(ramps(1024, 600), 512, 512).value());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ImportScaleDown,
    ::testing::Values(ScaleDownCase { "yes", Answer::Yes, { { 4, 4 }, { 8, 8 }, { 512, 512 } } },
        ScaleDownCase { "no", Answer::No, { { 4, 4 }, { 8, 8 } } }),
    support::byName);

class ImportScaling : public EditorTest { };

TEST_F(ImportScaling, AScaledDownPictureOfASizeInTheListAsksAboutTheDuplicateToo)
{
    loadFrames({ { 512, 512 } });
    const std::string big = files.image("big.png", 600, 600);
    prompter.filesToOpen.push_back({ big });
    // The answers are used in order: Yes to scaling down, then No to the duplicate. The second
    // question arises because 600 x 600 becomes 512 x 512, a size already in the list, and the No
    // leaves the list as it was.
    prompter.answers = { Answer::Yes, Answer::No };
    session.importer.importImages(true);
    EXPECT_EQ(prompter.transcript(),
        (Lines { "open: Open Images...",
            "ask warning: Image size larger than 512x512. Scale it down to fit? (big.png)",
            "ask: " + duplicateQuestion(512, 512, big) }));
    EXPECT_EQ(frameSizes(doc()), (std::vector<Size> { { 512, 512 } }));
}

} // namespace
} // namespace tessarine::editor
