// Composing an icon: the program's import and save rules, with warnings in place of questions.
#include "cli/compose.h"

#include "cli/reporting.h"
#include "editor/messages.h"
#include "frames/icon_export.h"
#include "frames/import_rules.h"

#include <ostream>

namespace tessarine::cli {

int composeIcon(const std::filesystem::path& out, std::span<const std::string> images, std::ostream& err,
    const ico::LayoutOptions& layout, const std::optional<imaging::Rgb>& transparent,
    std::span<const int> depths)
{
    frames::FrameList frames;
    for (const auto& path : images) {
        // Only what the frames so far leave of the job's budget: three huge icons are refused, not held.
        const imaging::Limits limits = frames::limitsLeft(frames::kFrameLimits, frames);
        frames::DecodedFile file = frames::decodeForImport(path, limits);
        // The entries of an icon given first are the icon as it was, depths side by side; after other
        // images, each of its sizes is one more image.
        const bool wholeIcon = frames.empty();
        if (!wholeIcon)
            frames::keepDeepestPerSize(file);
        for (std::size_t i = 0; i < file.images.size(); ++i) {
            imaging::DecodeResult& decoded = file.images[i];
            const frames::ImportJudgement judgement = frames::judgeImport(decoded, frames);
            // Only --sizes scales.
            if (reportRefusal(judgement, decoded, path, err, Oversize::Refuse))
                return kExitFailure;
            // The program asks here; a build script keeps the file and is told.
            const bool sizeMayRepeat = wholeIcon && !file.entries.empty();
            if (judgement.verdict == frames::ImportVerdict::DuplicateSize && !sizeMayRepeat)
                err << editor::duplicateWarning(judgement.width, judgement.height) << '\n';
            frames::Frame frame = frames::frameOf(file, i, path);
            if (transparent) {
                imaging::Image image = frame.picture();
                imaging::setAlphaFromColor(image, *transparent, 0);
                if (image != frame.picture())
                    frame = frame.withPicture(std::move(image));
            }
            frames.push_back(std::move(frame));
        }
    }
    frames::sortFramesByArea(frames);
    return writeIconReporting(frames, out, err, layout, depths);
}

int writeIconReporting(const frames::FrameList& frames, const std::filesystem::path& out, std::ostream& err,
    const ico::LayoutOptions& layout, std::span<const int> depths)
{
    const ico::WriteResult written = frames::writeFramesAsIcon(
        depths.empty() ? frames : frames::atDepths(frames, depths, layout.pngFromWidth), out, layout);
    if (!written.ok()) {
        err << editor::kSaveFailedMessage << " (" << editor::fileNamePart(out.string())
            << "): " << withDetail(ico::describe(written.error()), written.detail()) << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace tessarine::cli
