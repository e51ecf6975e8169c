// A document as a cursor and as a macOS icon: hotspots through open, edits, undo and save; the .icns
// export's slots and the sizes it leaves out.
#include "editor_fixture.h"

#include "codecs/icns_reader.h"
#include "codecs/icon_file_reader.h"
#include "ico/ico_test_support.h"

#include <gtest/gtest.h>

namespace tessarine::editor {
namespace {

// Checks hotspots and the .icns export by running editor commands over real files. A test puts
// frames straight into the document, queues the dialog answers in the prompter, runs a command and
// then compares the document, the prompt log or the bytes on disk. The answers must be queued
// before the command, because the dialogs are answered from those queues while it runs.
class CursorAndIcns : public ::testing::Test {
protected:
    // Frames of the given sides with distinct pixels, as one unsaved document.
    void start(const std::vector<int>& sides)
    {
        frames::FrameList list;
        for (const int side : sides)
            list.push_back(frames::Frame(ico::test::patternedImage(side, side), dir.file("art.png")));
        // The 0 selects the first frame, the one that Shift and Scale then work on, and false
        // leaves the document unsaved.
        session.editor.resetDocument(frames::Document(std::move(list), 0), false);
    }
    const frames::Document& doc() const { return session.editor.document(); }

    support::ScriptedPrompter prompter;
    // Declared after the prompter it is built from, so the prompter is constructed first and
    // destroyed last.
    Session session { prompter }; // reads real files
    TempDir dir;
};

TEST_F(CursorAndIcns, SaveAsCursorWritesEachHotspotAndOpeningItReadsThemBack)
{
    start({ 16, 32 });
    // Only the second frame gets a hotspot; the first shows that a frame without one is written as
    // 0, 0.
    session.editor.apply("Hotspot", [](frames::Document& d) { return d.setHotspot(1, { 30, 2 }); });
    const std::string path = dir.file("pointer.cur");
    prompter.filesToSave.push_back(path);
    ASSERT_TRUE(session.saver.saveIcon(true));
    EXPECT_EQ(prompter.log[0].filters[1].label, "Cursor (*.cur)");

    const std::vector<std::uint8_t> bytes = readFile(path);
    const codecs::IconDirectoryResult directory = codecs::readIconDirectory(std::as_bytes(std::span(bytes)));
    ASSERT_TRUE(directory.ok());
    // Byte 2 is the low byte of the header's little-endian type field: 1 for an icon, 2 for a
    // cursor.
    EXPECT_EQ(bytes[2], 2) << "a cursor";
    EXPECT_EQ(directory.entries()[0].hotspot, (codecs::Hotspot { 0, 0 }));
    EXPECT_EQ(directory.entries()[1].hotspot, (codecs::Hotspot { 30, 2 }));

    // A copy, since opening the file replaces the document that doc() refers to and the pictures
    // would be compared with themselves.
    const frames::Document saved = doc();
    session.importer.openFiles({ path });
    ASSERT_EQ(doc().count(), 2);
    EXPECT_EQ(doc().at(1).hotspot(), (frames::Hotspot { 30, 2 }));
    EXPECT_TRUE(doc().at(1).picture() == saved.at(1).picture());
    // The cursor is the file Save writes back, as a cursor.
    EXPECT_TRUE(session.editor.isSaved());
    EXPECT_EQ(session.editor.currentFile(), path);
}

TEST_F(CursorAndIcns, ShiftMovesTheHotspotWithThePixelsAndUndoBringsItBack)
{
    start({ 16 });
    session.editor.apply("Hotspot", [](frames::Document& d) { return d.setHotspot(0, { 14, 1 }); });
    prompter.shiftDialogs.push_back({ {}, ShiftChoice { 3, -2, true } });
    session.edits.shiftFrame();
    // The shift wraps around the 16 pixel sides: 14 + 3 = 17 becomes 1, and 1 - 2 = -1 becomes 15.
    EXPECT_EQ(doc().at(0).hotspot(), (frames::Hotspot { 1, 15 }));
    session.editor.undo();
    EXPECT_EQ(doc().at(0).hotspot(), (frames::Hotspot { 14, 1 }));
}

TEST_F(CursorAndIcns, ScalePlacesTheHotspotAtTheSameRelativePoint)
{
    start({ 64 });
    session.editor.apply("Hotspot", [](frames::Document& d) { return d.setHotspot(0, { 63, 16 }); });
    ScaleChoice choice;
    choice.sizes = { 16, 32 };
    prompter.scaleChoices.push_back(choice);
    (void)session.scaler.scaleSelected();
    // The 64 frame stays, behind the two smaller ones made from it.
    ASSERT_EQ(doc().count(), 3);
    // Fractions are dropped: 63 * 16 / 64 = 15.75 gives 15, where rounding up would give 16,
    // outside the frame. At 32 the same point is 31.5, so 31.
    EXPECT_EQ(doc().at(0).hotspot(), (frames::Hotspot { 15, 4 }));
    EXPECT_EQ(doc().at(1).hotspot(), (frames::Hotspot { 31, 8 }));
}

TEST_F(CursorAndIcns, ExportIcnsWritesEverySlotItCanAndTellsWhichItLeftOut)
{
    start({ 16, 256 });
    const std::string path = dir.file("app.icns");
    prompter.filesToSave.push_back(path);
    ASSERT_TRUE(session.exporter.exportIcns());
    // The save dialog and then the message on what was left out; the export still counts as done.
    ASSERT_EQ(prompter.log.size(), 2u);
    EXPECT_EQ(prompter.log[0].filters[0].label, "macOS Icon (*.icns)");
    EXPECT_EQ(prompter.log[1].text,
        "Left out 512x512, 1024x1024: no frame or drawing that large to make them from without enlarging.");

    const std::vector<std::uint8_t> bytes = readFile(path);
    const codecs::IcnsFramesResult frames = codecs::decodeIcnsFrames(std::as_bytes(std::span(bytes)), {});
    ASSERT_TRUE(frames.ok()) << frames.detail();
    std::vector<int> sides;
    for (const codecs::IcnsFrame& frame : frames.frames())
        sides.push_back(frame.element.width);
    // The document has no 32, 64 or 128 frame, so these are shrunk from the 256 one. The sides
    // stand in the order the decoder returns them, with 64 last.
    EXPECT_EQ(sides, (std::vector<int> { 16, 32, 128, 256, 64 }));
    EXPECT_TRUE(frames.frames()[0].image.image() == doc().at(0).picture());
    EXPECT_FALSE(session.editor.isSaved()) << "an export is no save";

    prompter.filesToSave.push_back(std::nullopt);
    EXPECT_FALSE(session.exporter.exportIcns()) << "cancelled";
}

} // namespace
} // namespace tessarine::editor
