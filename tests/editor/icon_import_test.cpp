// Icon files through the editor: a frame per size, each judged on its own, and exact round trips.
#include "editor_fixture.h"

#include "codecs/decode_image_file.h"
#include "codecs/icon_file_reader.h"
#include "frames/icon_export.h"
#include "ico/ico_test_support.h"
#include "ico/icon_file_writer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tessarine::editor {
namespace {

using Lines = std::vector<std::string>;
using FileBytes = std::vector<std::uint8_t>;

// Builds icon files from short entry lists, imports them through the editor and checks which
// frames arrive, with which pixels and after which questions. A row's entries become bytes, the
// bytes a real file, and the file the answer to the open dialog. Pictures of the same side have
// the same pixels, so an imported frame can be compared with a freshly made one. The last two
// tests go the other way and check what saving writes, with compression of large frames off and
// on.
void writeBytes(const std::string& path, const FileBytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A fatal check ends only this helper, which must return void for it; the calling test carries
    // on.
    ASSERT_TRUE(out.good()) << path;
}

// The pixels every test frame of a side has: all different, some half or fully transparent.
imaging::Image artwork(int side, int height = 0)
{
    return ico::test::patternedImage(side, height == 0 ? side : height);
}

// The source path "old.png" sets these frames apart from those read out of an icon file.
frames::FrameList framesOf(const std::vector<int>& sides)
{
    frames::FrameList list;
    for (const int side : sides)
        list.push_back(frames::Frame(artwork(side), "old.png"));
    return list;
}

std::vector<int> sidesOf(const frames::Document& doc)
{
    std::vector<int> sides;
    for (const frames::Frame& frame : doc.frames())
        sides.push_back(frame.width());
    return sides;
}

struct Entry {
    int side;
    int bitsPerPixel = 32; // 24: a bitmap of other pixels, which the 32-bit entry of its size outranks
    bool broken = false; // its data said to lie past the end of the file
    int height = 0; // 0: square
};

// One import to try. A document with no existing frames takes in all depths of a size, while one
// that has frames takes only the deepest.
struct IconCase {
    const char* name;
    std::vector<Entry> entries; // in directory order
    std::vector<int> existing; // frames already in the list
    std::vector<Answer> answers;
    Lines transcript; // after the open dialog; "@" stands for the icon's path
    std::vector<int> frames; // sides afterwards
    // 0 turns PNG off, so it does not mean PNG from width 0 upwards.
    int pngFrom = 0; // entries at least this wide stored as PNG
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IconCase; a failure then shows the row's name.
void PrintTo(const IconCase& c, std::ostream* os)
{
    *os << c.name;
}

// The icon file of the entries, laid out by our own writer.
FileBytes iconFile(const IconCase& c)
{
    std::vector<ico::IconSlot> slots;
    for (const Entry& entry : c.entries) {
        // The 24-bit entries get other pixels on purpose, so picking the wrong depth would show in
        // the picture; their height field is not used.
        slots.push_back(entry.bitsPerPixel == 32 ? ico::makeIcon(artwork(entry.side, entry.height))
                                                 : ico::test::patternedIcon(entry.side, entry.side, 24));
    }
    FileBytes file = ico::layoutIconFile(slots, { c.pngFrom }).value();
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        if (c.entries[i].broken) {
            // Overwrites the entry's data offset with the file size, low byte first. The header
            // takes 6 bytes, an entry 16, and the offset sits 12 bytes into the entry: for entry 1
            // that is 6 + 16 + 12 = 34, so bytes 34 to 37. The data then starts where the file
            // ends, and that entry alone fails to decode.
            const auto size = static_cast<std::uint32_t>(file.size());
            for (int b = 0; b < 4; ++b)
                file[6 + 16 * i + 12 + static_cast<std::size_t>(b)]
                    = static_cast<std::uint8_t>(size >> (8 * b));
        }
    }
    return file;
}

// Not based on EditorTest, whose session decodes in-memory pictures; here the real icon reader has
// to run.
class IconImport : public ::testing::TestWithParam<IconCase> {
protected:
    TempDir dir;
    support::ScriptedPrompter prompter;
    Session session { prompter }; // reads real files
    Editor& editor = session.editor;
};

TEST_P(IconImport, EverySizeBecomesAFrameJudgedOnItsOwn)
{
    const IconCase& c = GetParam();
    const std::string path = dir.file("in.ico");
    writeBytes(path, iconFile(c));
    // Set before the import, because these frames decide both the duplicate questions and which
    // depths are taken.
    editor.resetDocument(frames::Document(framesOf(c.existing)));
    prompter.answers.assign(c.answers.begin(), c.answers.end());
    prompter.filesToOpen.push_back({ path });

    session.importer.importImages(true);

    Lines expected { "open: Open Images..." };
    // Taken by value so that the "@" can be replaced; the path is known only when the test runs.
    for (std::string line : c.transcript) {
        if (const auto at = line.find('@'); at != std::string::npos)
            line.replace(at, 1, path);
        expected.push_back(line);
    }
    EXPECT_EQ(prompter.transcript(), expected);
    // Fails when an answer is left over, that is, when an expected question was never asked.
    EXPECT_TRUE(prompter.drained());
    EXPECT_EQ(sidesOf(editor.document()), c.frames);
    for (const frames::Frame& frame : editor.document().frames()) {
        // The path is tested first, so origin() is dereferenced only for frames that came from the
        // icon. The 24-bit frames are passed over because their pixels differ from artwork().
        if (frame.sourcePath() == path && frame.origin()->bitsPerPixel == 32) {
            EXPECT_TRUE(frame.picture() == artwork(frame.width()))
                << "pixels of the " << frame.width() << " frame";
        }
    }
}

// In the duplicate row 16 is new, No drops the icon's 32 and Yes adds a second 48, giving 16, 32,
// 48, 48. A side of 1024 is offered scaling, but 4097 only gets a warning. That entry is 2 pixels
// high to keep it small: 4097 * 2 * 4 is about 32 KB of pixels, where a square one would take
// about 67 MB.
INSTANTIATE_TEST_SUITE_P(Editor, IconImport,
    ::testing::Values(IconCase { "SizesInAreaOrder", { { 48 }, { 16 }, { 32 } }, {}, {}, {}, { 16, 32, 48 } },
        IconCase {
            "EveryDepthOfASizeWhenOpened", { { 32, 24 }, { 32 }, { 16 } }, {}, {}, {}, { 16, 32, 32 } },
        IconCase {
            "DeepestEntryOfASizeWhenAdded", { { 32, 24 }, { 32 }, { 16 } }, { 8 }, {}, {}, { 8, 16, 32 } },
        IconCase { "PngEntries", { { 16 }, { 256 }, { 512 } }, {}, {}, {}, { 16, 256, 512 }, 256 },
        IconCase { "BrokenEntrySkipped", { { 16 }, { 32, 32, true } }, {}, {}, {}, { 16 } },
        IconCase { "NoEntryDecodes", { { 16, 32, true }, { 32, 32, true } }, { 8 }, {},
            { "error: Invalid file. (in.ico)" }, { 8 } },
        IconCase { "DuplicateQuestionPerFrameNoSkipsOnlyThatFrame", { { 16 }, { 32 }, { 48 } }, { 32, 48 },
            { Answer::No, Answer::Yes },
            { "ask: Size 32x32 already exists. Load file?\n\n\"@\"",
                "ask: Size 48x48 already exists. Load file?\n\n\"@\"" },
            { 16, 32, 48, 48 } },
        IconCase { "SizeAboveTheLimitOffersScaling", { { 16 }, { 1024 }, { 32 } }, {}, { Answer::No },
            { "ask warning: Image size larger than 512x512. Scale it down to fit? (in.ico)" }, { 16, 32 } },
        IconCase { "SizeBeyondScalingSkipsThatFrame", { { 16 }, { 4097, 32, false, 2 }, { 32 } }, {}, {},
            { "warning: Image size larger than 512x512. (in.ico)" }, { 16, 32 } }),
    [](const auto& instance) { return std::string(instance.param.name); });

// Saved, opened and saved again by the program: the same bytes, whether large frames are compressed.
TEST(IconRoundTrip, AnIconWeWroteReadsBackAndWritesAgainByteForByte)
{
    for (const bool compress : { false, true }) {
        SCOPED_TRACE(compress ? "compressed" : "bitmaps");
        // Created inside the loop: its destructor removes the folder after a pass, so the second
        // pass starts with an empty one.
        TempDir dir;
        const std::string first = dir.file("first.ico");
        const std::string second = dir.file("second.ico");
        const ico::LayoutOptions layout { compress ? kCompressFromWidth : 0 };
        // Written without the editor, so the first file does not depend on the session under test.
        ASSERT_TRUE(frames::writeFramesAsIcon(framesOf({ 16, 24, 32, 48, 256, 512 }), first, layout).ok());

        support::ScriptedPrompter prompter;
        Session session(prompter);
        Editor& editor = session.editor;
        // Must match the layout of the first file and be set before the save, or the two files
        // would differ.
        session.saver.setCompressLargeFrames(compress);
        prompter.filesToOpen.push_back({ first });
        prompter.filesToSave.push_back(second);
        session.importer.importImages(false);
        ASSERT_TRUE(session.saver.saveIcon(true));

        // No question appears although one frame is 512 wide: that is the limit itself, and only
        // larger images are asked about.
        EXPECT_EQ(prompter.transcript(), (Lines { "open: Open Images...", "save: Save Icon..." }));
        EXPECT_EQ(editor.document().frames().size(), 6u);
        EXPECT_TRUE(readFile(second) == readFile(first));
    }
}

TEST(CompressLargeFrames, StoresFramesFrom256WideAsPngOnlyWhileOn)
{
    for (const bool compress : { false, true }) {
        SCOPED_TRACE(compress ? "on" : "off");
        TempDir dir;
        support::ScriptedPrompter prompter;
        Session session(prompter);
        Editor& editor = session.editor;
        // 255 and 256 lie on either side of the threshold, so a limit that is off by one would
        // show.
        editor.resetDocument(frames::Document(framesOf({ 48, 255, 256, 512 })));
        session.saver.setCompressLargeFrames(compress);
        prompter.filesToSave.push_back(dir.file("out.ico"));
        ASSERT_TRUE(session.saver.saveIcon(true));

        const FileBytes file = readFile(dir.file("out.ico"));
        const auto directory = codecs::scanIconDirectory(std::as_bytes(std::span(file)));
        ASSERT_TRUE(directory.ok());
        std::vector<bool> png;
        for (const codecs::IconEntry& entry : directory.entries())
            png.push_back(entry.isPng);
        // With compression off all four are bitmaps; with it on, the result is false, false, true,
        // true.
        EXPECT_EQ(png, (std::vector<bool> { false, false, compress, compress }));
    }
}

} // namespace
} // namespace tessarine::editor
