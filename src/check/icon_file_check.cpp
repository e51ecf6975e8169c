// One icon file, checked as Windows will use it.
#include "check/icon_file_check.h"

#include "frames/size_rules.h"

#include <string>

namespace tessarine::check {

std::vector<const imaging::Image*> CheckedIconFile::pictures() const
{
    std::vector<const imaging::Image*> pictures;
    for (const codecs::IconFrame& frame : frames)
        pictures.push_back(&frame.image.image());
    return pictures;
}

CheckedIconResult checkIconFile(std::span<const std::byte> bytes, std::uint64_t fileBytes)
{
    codecs::IconFramesResult decoded = codecs::decodeIconFrames(bytes, frames::kFrameLimits);
    if (!decoded.ok())
        return decoded.failure();
    CheckedIconFile icon;
    // Frames above the frame limit cannot be shown; Windows uses none above 256 anyway.
    for (codecs::IconFrame& frame : std::move(decoded).frames())
        if (frame.image.ok())
            icon.frames.push_back(std::move(frame));
    if (icon.frames.empty())
        return imaging::DecodeFailure { imaging::DecodeError::TooLarge,
            "no frame of at most " + std::to_string(frames::kMaxFrameSide) + "x"
                + std::to_string(frames::kMaxFrameSide) };
    IconFacts facts;
    facts.fileBytes = fileBytes;
    for (const codecs::IconFrame& frame : icon.frames) {
        const imaging::Image& picture = frame.image.image();
        icon.sizes.push_back({ picture.width(), picture.height() });
        facts.frames.push_back(
            { &picture, frame.entry.isPng, codecs::drawnBlackByWindows(bytes, frame.entry) });
    }
    const codecs::IconDirectoryResult directory = codecs::scanIconDirectory(bytes);
    if (directory.ok())
        for (const codecs::IconEntry& entry : directory.entries())
            if (!entry.unreadable)
                facts.entries.push_back({ { entry.width, entry.height }, entry.bitsPerPixel });
    icon.problems = checkIcon(facts);
    return icon;
}

} // namespace tessarine::check
