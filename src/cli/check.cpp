// Checking an icon file the way Windows will use it.
#include "cli/check.h"

#include "check/check_words.h"
#include "check/review_sheet.h"
#include "cli/reporting.h"
#include "codecs/icon_file_reader.h"
#include "editor/messages.h"
#include "frames/import_rules.h"
#include "ico/png_entry.h"

#include <optional>
#include <ostream>
#include <vector>

namespace tessarine::cli {

namespace {

// An icon file's frames as Windows chooses from them, and what the check needs besides.
struct CheckedIcon {
    std::vector<codecs::IconFrame> frames; // each with an image
    std::vector<const imaging::Image*> pictures;
    std::vector<imaging::PixelSize> sizes;
    std::vector<check::Problem> problems;
};

std::optional<CheckedIcon> readChecked(const std::filesystem::path& path, std::ostream& err)
{
    auto input = readInputReporting(path.string(), err);
    if (!input)
        return std::nullopt;
    codecs::IconFramesResult decoded = input->whole()
        ? codecs::decodeIconFrames(input->bytes, frames::kFrameLimits)
        : codecs::IconFramesResult(imaging::DecodeFailure { imaging::DecodeError::TooLarge, {} });
    if (!decoded.ok()) {
        reportInvalidFile(path.string(), err, decoded.detail());
        return std::nullopt;
    }
    CheckedIcon icon;
    // Frames above the frame limit cannot be shown; Windows uses none above 256 anyway.
    for (codecs::IconFrame& frame : std::move(decoded).frames())
        if (frame.image.ok())
            icon.frames.push_back(std::move(frame));
    if (icon.frames.empty()) {
        reportInvalidFile(path.string(), err, "no frame of at most " + editor::frameLimitText());
        return std::nullopt;
    }
    check::IconFacts facts;
    facts.fileBytes = input->fileSize;
    for (const codecs::IconFrame& frame : icon.frames) {
        icon.pictures.push_back(&frame.image.image());
        icon.sizes.push_back({ frame.image.image().width(), frame.image.image().height() });
        facts.frames.push_back({ &frame.image.image(), frame.entry.isPng });
    }
    const codecs::IconDirectoryResult directory = codecs::scanIconDirectory(input->bytes);
    if (directory.ok())
        for (const codecs::IconEntry& entry : directory.entries())
            if (!entry.unreadable)
                facts.entries.push_back({ { entry.width, entry.height }, entry.bitsPerPixel });
    icon.problems = check::checkIcon(facts);
    return icon;
}

} // namespace

int checkIcon(const std::filesystem::path& icon, std::ostream& out, std::ostream& err)
{
    const std::optional<CheckedIcon> checked = readChecked(icon, err);
    if (!checked)
        return kExitFailure;
    for (const check::PlaceUse& use : check::windowsUses(checked->sizes))
        out << check::useLine(use, checked->sizes) << '\n';
    for (const check::Problem& problem : checked->problems)
        out << check::problemLine(problem) << '\n';
    return checked->problems.empty() ? kExitOk : kExitFailure;
}

int reviewIcon(const std::filesystem::path& sheet, const std::filesystem::path& icon, std::ostream& err)
{
    const std::optional<CheckedIcon> checked = readChecked(icon, err);
    if (!checked)
        return kExitFailure;
    const std::optional<imaging::Font> font = check::loadSheetFont();
    if (!font) {
        err << kProgramPrefix << "cannot read the label font (Liberation Sans, package fonts-liberation)\n";
        return kExitFailure;
    }
    const std::vector<std::string> header { icon.filename().string()
        + ": each place and scale on the light (#F3F3F3), then the dark (#202020) Windows 11 taskbar" };
    std::vector<std::string> footer;
    for (const check::Problem& problem : checked->problems)
        footer.push_back(check::problemLine(problem));
    if (footer.empty())
        footer.emplace_back(check::kNoProblems);
    const imaging::Rgb grounds[] = { check::kLightTaskbar, check::kDarkTaskbar };
    const check::ReviewSheetResult drawn
        = check::drawReviewSheet(checked->pictures, grounds, header, footer, *font);
    if (!drawn) {
        err << kProgramPrefix << sheet.string() << ": " << editor::scaleReason(drawn.failure()) << '\n';
        return kExitFailure;
    }
    const ico::EncodedPng png = ico::encodePng(drawn.value().picture);
    if (!png) {
        err << kProgramPrefix << "cannot encode " << sheet.string() << ": " << ico::describe(png.error())
            << '\n';
        return kExitFailure;
    }
    return writeFileReporting(sheet, png.value(), err) ? kExitOk : kExitFailure;
}

} // namespace tessarine::cli
