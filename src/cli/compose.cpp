// Composing an icon: the document's import and save rules, without questions.
#include "cli/compose.h"

#include "cli/reporting.h"
#include "frames/frame.h"
#include "ico/icon_file_writer.h"
#include "imaging/decode_image_file.h"

#include <ostream>
#include <vector>

namespace tessarine::cli {

namespace {

constexpr imaging::Limits kFrameLimits { 512, 512 };

// The import rule for one file: append its frame, or say why it is refused.
bool importFile(const std::string& path, frames::FrameList& frames, std::ostream& err)
{
    imaging::DecodeResult decoded = imaging::decodeImageFile(path, kFrameLimits);
    if (!decoded) {
        if (decoded.error() == imaging::DecodeError::TooLarge)
            err << "Image size larger than 512x512. (" << fileNamePart(path) << ")\n";
        else
            reportInvalidFile(path, err);
        return false;
    }
    imaging::Image image = std::move(decoded).image();
    for (const auto& frame : frames) {
        if (frame.width == image.width() && frame.height == image.height()) {
            // The program asks here; a build script keeps the file and is told.
            err << "Size " << image.width() << "x" << image.height() << " already exists.\n";
            break;
        }
    }
    frames.push_back(frames::Frame::fromImage(std::move(image), path));
    return true;
}

} // namespace

int composeIcon(const std::filesystem::path& out, std::span<const std::string> images, std::ostream& err)
{
    frames::FrameList frames;
    for (const auto& path : images) {
        if (!importFile(path, frames, err))
            return kExitFailure;
    }
    frames::sortFramesByArea(frames);

    std::vector<ico::IconSlot> slots;
    slots.reserve(frames.size());
    for (const auto& frame : frames)
        slots.push_back(ico::makeIcon(frame.picture));
    const std::vector<std::uint8_t> file = ico::layoutIconFile(slots);
    if (file.empty() || !writeFileReporting(out, file, err)) {
        err << "Failed To save file.\n";
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace tessarine::cli
