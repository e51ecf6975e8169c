// Writing a batch of files into one folder: each file's result names the step that failed, and the files
// that could be written still are.
#include "frames/batch_write.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessarine::frames {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return { text.begin(), text.end() };
}

std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// Five files: the second's picture cannot be encoded, the third's bytes meet a full disk, and something
// takes the fourth's name before the commit renames it there.
TEST(WriteBatch, EachFileKeepsTheStepThatFailedAndTheOthersAreWritten)
{
    support::ScratchFolder folder;
    const std::vector<std::string> contents { "first", "", "disk full", "name taken", "last" };
    const BatchSource source = [&](std::size_t i, std::vector<std::uint8_t>& scratch) -> BatchFile {
        const std::string name = std::to_string(i) + ".png";
        if (i == 1)
            return { name,
                imaging::Failure<ico::EncodeError> { ico::EncodeError::TooLarge, "a row too long" } };
        scratch = bytesOf(contents[i]);
        return { name, std::span<const std::uint8_t>(scratch) };
    };
    const ico::ChunkWriter write = [&](int fd, std::span<const std::uint8_t> bytes) -> std::ptrdiff_t {
        const std::string text(bytes.begin(), bytes.end());
        if (text == "disk full") {
            errno = ENOSPC;
            return -1;
        }
        if (text == "name taken")
            fs::create_directories(folder / "3.png" / "inside");
        return ico::writeToDescriptor(fd, bytes);
    };

    const std::vector<ExportedFile> files = writeBatch(folder.path(), contents.size(), source, write);

    ASSERT_EQ(files.size(), contents.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(files[i].path, folder / (std::to_string(i) + ".png"));
    EXPECT_TRUE(files[0].result.ok());
    EXPECT_TRUE(files[4].result.ok());
    ASSERT_FALSE(files[1].result.ok());
    EXPECT_EQ(files[1].result.error(), FileError(ico::EncodeError::TooLarge));
    EXPECT_EQ(files[1].result.detail(), "a row too long");
    ASSERT_FALSE(files[2].result.ok());
    EXPECT_EQ(files[2].result.error(), FileError(ico::ReplaceError::WriteFailed));
    ASSERT_FALSE(files[3].result.ok());
    EXPECT_EQ(files[3].result.error(), FileError(ico::ReplaceError::RenameFailed));

    EXPECT_EQ(contentsOf(folder / "0.png"), "first");
    EXPECT_EQ(contentsOf(folder / "4.png"), "last");
    EXPECT_TRUE(fs::is_directory(folder / "3.png" / "inside"));
    // No temporary file stays behind, whatever failed.
    EXPECT_EQ(folder.names(), (std::set<std::string> { "0.png", "3.png", "4.png" }));
}

} // namespace
} // namespace tessarine::frames
