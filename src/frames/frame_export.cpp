// Frames as PNG files through the one PNG encoder and the atomic file writes.
#include "frames/frame_export.h"

#include "ico/png_entry.h"

#include <string>

namespace tessarine::frames {

FileResult exportFrame(const Frame& frame, const std::filesystem::path& path)
{
    const ico::EncodedPng png = ico::encodePng(frame.picture());
    if (!png)
        return imaging::Failure<FileError> { png.error(), png.detail() };
    return fileResult(ico::replaceFileAtomically(path, png.value()));
}

std::string exportedFrameName(int position, const Frame& frame)
{
    return numberedPngName(static_cast<std::size_t>(position), frame.width(), frame.height());
}

std::vector<ExportedFile> exportAllFrames(
    const FrameList& frames, const std::filesystem::path& folder, const ico::ChunkWriter& write)
{
    return writeBatch(
        folder, frames.size(),
        [&frames](std::size_t i, std::vector<std::uint8_t>& scratch) -> BatchFile {
            std::string name = exportedFrameName(static_cast<int>(i), frames[i]);
            ico::EncodedPng png = ico::encodePng(frames[i].picture());
            if (!png)
                return { std::move(name), png.failure() };
            scratch = std::move(png).value();
            return { std::move(name), std::span<const std::uint8_t>(scratch) };
        },
        write);
}

} // namespace tessarine::frames
