// The import and save rules as both front ends apply them: one table, the program's boxes on one side
// and tessarine-cli's stderr and exit code on the other, with the same words.
#include "cli/compose.h"
#include "cli/reporting.h"
#include "editor/editor.h"
#include "ico/atomic_replace.h"
#include "ico/png_entry.h"
#include "support/param_name.h"
#include "support/scratch_folder.h"
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace tessarine::cli {
namespace {

namespace fs = std::filesystem;

struct RuleCase {
    const char* name;
    std::vector<std::string> files; // in the order given; created below by name
    std::string output; // file name of the icon, relative to the folder
    std::vector<std::string> program; // what the program shows, as the scripted prompter records it
    std::string cliErr; // what tessarine-cli prints
    int cliExit;
    std::size_t framesKept; // by the program, which answers Yes to every duplicate question
    std::string saveDetail = {}; // the system's reason in the program's "Failed To save file." box
};

class SharedRules : public ::testing::TestWithParam<RuleCase> {
protected:
    void SetUp() override
    {
        png("a16.png", 16, 16);
        png("b32.png", 32, 32);
        png("c32.png", 32, 32);
        png("wide.png", 513, 16);
        png("huge.png", 4097, 16);
        const std::vector<std::uint8_t> text(100, 'x');
        ASSERT_TRUE(ico::replaceFileAtomically(m_dir / "notes.txt", text).ok());
    }

    void png(const std::string& name, int width, int height)
    {
        imaging::Image image(width, height);
        image.pixels()[3] = 255;
        ASSERT_TRUE(ico::replaceFileAtomically(m_dir / name, ico::encodePng(image).value()).ok());
    }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // text with "@dir" standing for the folder's path.
    std::string expand(std::string text) const
    {
        const auto at = text.find("@dir");
        return at == std::string::npos ? text : text.replace(at, 4, m_dir.path().string());
    }

    support::ScratchFolder m_dir;
};

TEST_P(SharedRules, GiveTheSameVerdictInTheSameWords)
{
    const RuleCase& c = GetParam();
    std::vector<std::string> paths;
    for (const auto& name : c.files)
        paths.push_back(path(name));

    support::ScriptedPrompter prompter;
    prompter.answers.assign(4, editor::Answer::Yes);
    editor::Editor editor(prompter);
    (void)editor.addFiles(paths);
    prompter.filesToSave.push_back(path(c.output));
    (void)editor.saveIcon(true);
    std::vector<std::string> shown = prompter.transcript();
    shown.erase(std::remove(shown.begin(), shown.end(), "save: Save Icon..."), shown.end());
    std::vector<std::string> expected;
    for (const auto& line : c.program)
        expected.push_back(expand(line));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(editor.document().frames().size(), c.framesKept);
    if (!c.saveDetail.empty()) {
        EXPECT_EQ(prompter.log.back().detail, c.saveDetail);
    }

    std::ostringstream err;
    EXPECT_EQ(composeIcon(path(c.output), paths, err), c.cliExit);
    EXPECT_EQ(err.str(), expand(c.cliErr));
}

const std::string kNoFolder = std::strerror(ENOENT);

INSTANTIATE_TEST_SUITE_P(Table, SharedRules,
    ::testing::Values(
        RuleCase { "NewSizesAreAccepted", { "b32.png", "a16.png" }, "out.ico", {}, "", kExitOk, 2 },
        RuleCase { "InvalidFileStopsTheImport", { "a16.png", "notes.txt", "b32.png" }, "out.ico",
            { "error: Invalid file. (notes.txt)" }, "Invalid file. (notes.txt)\n", kExitFailure, 1 },
        RuleCase { "TooLargeStopsTheImport", { "huge.png", "a16.png" }, "out.ico",
            { "warning: Image size larger than 512x512. (huge.png)", "error: Failed To save file." },
            "Image size larger than 512x512. (huge.png)\n", kExitFailure, 0 },
        // Without --sizes the CLI has nothing to fit it into.
        RuleCase { "AboveTheFrameLimitTheProgramOffersScalingTheCliRefuses", { "wide.png", "a16.png" },
            "out.ico", { "ask warning: Image size larger than 512x512. Scale it down to fit? (wide.png)" },
            "Image size larger than 512x512. (wide.png)\n", kExitFailure, 2 },
        RuleCase { "DuplicateSizeAsksOrWarns", { "b32.png", "c32.png" }, "out.ico",
            { "ask: Size 32x32 already exists. Load file?\n\n\"@dir/c32.png\"" },
            "Size 32x32 already exists.\n", kExitOk, 2 },
        RuleCase { "UnwritableTargetFailsTheSaveWithTheSystemsReason", { "a16.png" }, "missing/out.ico",
            { "error: Failed To save file." },
            "Failed To save file.\ntessarine-cli: @dir/missing/out.ico: cannot write the file (" + kNoFolder
                + ")\n",
            kExitFailure, 1, kNoFolder }),
    support::byName);

} // namespace
} // namespace tessarine::cli
