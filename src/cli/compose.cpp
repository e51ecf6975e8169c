// Composing an icon: the program's import and save rules, with warnings in place of questions.
#include "cli/compose.h"

#include "cli/reporting.h"
#include "editor/messages.h"
#include "frames/icon_export.h"
#include "frames/import_rules.h"

#include <ostream>

namespace tessarine::cli {

int composeIcon(const std::filesystem::path& out, std::span<const std::string> images, std::ostream& err,
    const ico::LayoutOptions& layout, const std::optional<imaging::Rgb>& transparent)
{
    frames::FrameList frames;
    for (const auto& path : images) {
        // Only what the frames so far leave of the job's budget: three huge icons are refused, not held.
        const imaging::Limits limits = frames::limitsLeft(frames::kFrameLimits, frames);
        for (imaging::DecodeResult& decoded : frames::decodeForImport(path, limits).images) {
            const frames::ImportJudgement judgement = frames::judgeImport(decoded, frames);
            // Only --sizes scales.
            if (reportRefusal(judgement, decoded, path, err, Oversize::Refuse))
                return kExitFailure;
            // The program asks here; a build script keeps the file and is told.
            if (judgement.verdict == frames::ImportVerdict::DuplicateSize)
                err << editor::duplicateWarning(judgement.width, judgement.height) << '\n';
            imaging::Image image = std::move(decoded).image();
            if (transparent)
                imaging::setAlphaFromColor(image, *transparent, 0);
            frames.emplace_back(std::move(image), path);
        }
    }
    frames::sortFramesByArea(frames);
    return writeIconReporting(frames, out, err, layout);
}

int writeIconReporting(const frames::FrameList& frames, const std::filesystem::path& out, std::ostream& err,
    const ico::LayoutOptions& layout)
{
    const ico::WriteResult written = frames::writeFramesAsIcon(frames, out, layout);
    if (!written.ok()) {
        err << editor::kSaveFailedMessage << " (" << editor::fileNamePart(out.string())
            << "): " << withDetail(ico::describe(written.error()), written.detail()) << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace tessarine::cli
