// Frames as PNG files through the one PNG encoder and the atomic file writes.
#include "frames/frame_export.h"

#include "ico/png_entry.h"

#include <string>

namespace tessarine::frames {

namespace {

ico::ReplaceResult notEncoded(const ico::EncodedPng& png)
{
    return { ico::ReplaceError::WriteFailed,
        "the picture could not be encoded as PNG: " + std::string(ico::describe(png.error())) };
}

} // namespace

ico::ReplaceResult exportFrame(const Frame& frame, const std::filesystem::path& path)
{
    const ico::EncodedPng png = ico::encodePng(frame.picture());
    if (!png)
        return notEncoded(png);
    return ico::replaceFileAtomically(path, png.value());
}

std::string exportedFrameName(int position, const Frame& frame)
{
    return std::to_string(position) + "-" + std::to_string(frame.width()) + "x"
        + std::to_string(frame.height()) + ".png";
}

std::vector<ExportedFile> exportAllFrames(const FrameList& frames, const std::filesystem::path& folder)
{
    std::vector<ExportedFile> files;
    files.reserve(frames.size());
    ico::ReplaceBatch batch(folder);
    std::vector<std::size_t> added; // the files add() took, whose results commit() gives
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string name = exportedFrameName(static_cast<int>(i), frames[i]);
        const ico::EncodedPng png = ico::encodePng(frames[i].picture());
        ico::ReplaceResult result = png ? batch.add(name, png.value()) : notEncoded(png);
        if (result.ok())
            added.push_back(i);
        files.push_back({ folder / name, std::move(result) });
    }
    if (added.empty())
        return files; // nothing to make durable, and the folder may not even exist
    const std::vector<ico::ReplaceResult> committed = batch.commit();
    for (std::size_t k = 0; k < committed.size() && k < added.size(); ++k)
        files[added[k]].result = committed[k];
    return files;
}

} // namespace tessarine::frames
