// The edits of the selected frame's pixels, one flow for all: Paste from File, Set Alpha from Color and
// Shift.
#include "editor/editor.h"
#include "editor/messages.h"
#include "editor/paths.h"
#include "codecs/decode_image_file.h"
#include "codecs/decoders.h"
#include "codecs/input_file.h"
#include "imaging/pixel_ops.h"
#include "imaging/resample.h"
#include "codecs/svg_renderer.h"

#include <new>

namespace tessarine::editor {

template <typename Choice> void Editor::editSelectedFrame(const FrameEdit<Choice>& edit)
{
    settleStroke();
    if (m_doc.selected() == nullptr) {
        m_prompter.tell(edit.selectFirst, MessageIcon::Information);
        return;
    }
    const int row = *m_doc.selectedIndex();
    // Each preview starts again from the document as it was, so Cancel restores it exactly; previews are
    // shown, never recorded.
    const frames::Document original = m_doc;
    bool previewed = false;
    const PreviewFunction<Choice> preview = [&](const Choice& choice) {
        frames::Document shown = original;
        try {
            if (!edit.change(shown, row, choice))
                return;
        } catch (const std::bad_alloc&) {
            return; // the preview stays as it was; OK will say so
        }
        m_doc = std::move(shown);
        previewed = true;
        notify();
    };
    const std::optional<Choice> choice = edit.choose(row, preview);
    if (previewed) {
        m_doc = original;
        notify();
    }
    if (choice)
        apply(edit.description, [&](frames::Document& doc) { return edit.change(doc, row, *choice); });
}

namespace {

// How a picture of another size than the frame goes in; a picture of the frame's size goes in as it is.
enum class PastePlacement { ScaleToFit, KeepSize };

// The drawing in input when it is an SVG, so that scaling renders it at the frame's size instead of
// enlarging its nominal-size picture.
std::optional<codecs::VectorSource> vectorIn(const codecs::InputBytes& input)
{
    if (!input.whole() || codecs::sniffFormat(input.bytes) != codecs::ImageFormat::Svg)
        return std::nullopt;
    codecs::VectorResult loaded = codecs::loadSvg(input.bytes);
    return loaded ? std::optional(std::move(loaded).value()) : std::nullopt;
}

} // namespace

void Editor::pasteFromFile()
{
    // The picture is chosen and read, and the user says how it goes in, before anything changes.
    std::optional<imaging::Image> source;
    std::optional<codecs::VectorSource> vector;
    editSelectedFrame(FrameEdit<PastePlacement> {
        "Paste from File",
        kSelectFrameToPasteMessage,
        [&](int row, const PreviewFunction<PastePlacement>&) -> std::optional<PastePlacement> {
            const std::vector<std::string> paths
                = m_prompter.chooseFilesToOpen("Paste from File...", kOpenFilters);
            if (paths.empty())
                return std::nullopt;
            const std::string& path = paths.front();
            // Any picture the scaler takes, not only frame-sized ones: it is scaled or cut to the frame.
            // Read once: the picture, and the drawing too when it is one.
            const codecs::InputResult read = codecs::readInputFile(toPath(path));
            imaging::DecodeResult decoded = read
                ? codecs::decodeInputBytes(read.value(), frames::kScaleSourceLimits)
                : imaging::DecodeResult(read.failure());
            if (!decoded.ok()) {
                const bool tooLarge = decoded.error() == imaging::DecodeError::TooLarge;
                m_prompter.tell(tooLarge ? scaleSourceRefusal(path)
                                         : refusalMessage(frames::ImportVerdict::Invalid, path),
                    tooLarge ? MessageIcon::Warning : MessageIcon::Error, decodeReason(decoded.failure()));
                return std::nullopt;
            }
            source = std::move(decoded).image();
            vector = vectorIn(read.value());
            const frames::Frame& frame = m_doc.at(row);
            if (source->width() == frame.width() && source->height() == frame.height())
                return PastePlacement::ScaleToFit; // the very same pixels either way
            const std::string_view choices[] = { kScaleToFitChoice, kKeepSizeChoice };
            const std::optional<int> chosen = m_prompter.choose(
                pastePlacementQuestion(source->width(), source->height(), frame.width(), frame.height()),
                choices);
            if (!chosen)
                return std::nullopt;
            return *chosen == 1 ? PastePlacement::KeepSize : PastePlacement::ScaleToFit;
        },
        [&](frames::Document& doc, int row, const PastePlacement& placement) {
            const frames::Frame& frame = doc.at(row);
            if (placement == PastePlacement::KeepSize)
                return doc.replacePicture(row, imaging::centredOn(*source, frame.width(), frame.height()));
            const imaging::ScaleOptions options { .limits = frames::kScaleLimits };
            const imaging::PixelSize size { frame.width(), frame.height() };
            imaging::ScaledImages scaled = vector
                ? codecs::renderSvgToSizes(*vector, std::span(&size, 1), options)
                : imaging::scaleToSizes(*source, std::span(&size, 1), options);
            if (!scaled) {
                m_prompter.tell(kScaleFailedMessage, MessageIcon::Error, scaleReason(scaled.failure()));
                return false;
            }
            return doc.replacePicture(row, std::move(std::move(scaled).value().front()));
        },
    });
}

void Editor::setAlphaFromColor()
{
    editSelectedFrame(FrameEdit<AlphaChoice> {
        "Set Alpha from Color",
        kSelectFrameToSetAlphaMessage,
        [&](int row, const PreviewFunction<AlphaChoice>& preview) {
            // The top-left pixel is usually the ground of a picture without transparency.
            const AlphaChoice initial { imaging::colorAt(m_doc.at(row).picture(), 0, 0), 0, false };
            return m_prompter.chooseAlphaFromColor(initial, preview);
        },
        [](frames::Document& doc, int row, const AlphaChoice& choice) {
            for (int i = 0; i < doc.count(); ++i) {
                if (!choice.allFrames && i != row)
                    continue;
                imaging::Image picture = doc.at(i).picture();
                imaging::setAlphaFromColor(picture, choice.color, choice.tolerance);
                // An untouched frame keeps sharing its picture with the history.
                if (picture != doc.at(i).picture())
                    doc.replacePicture(i, std::move(picture));
            }
            return true;
        },
    });
}

void Editor::shiftFrame()
{
    editSelectedFrame(FrameEdit<ShiftChoice> {
        "Shift",
        kSelectFrameToShiftMessage,
        [&](int row, const PreviewFunction<ShiftChoice>& preview) {
            const frames::Frame& frame = m_doc.at(row);
            return m_prompter.chooseShift(frame.width(), frame.height(), preview);
        },
        [](frames::Document& doc, int row, const ShiftChoice& choice) {
            return doc.replacePicture(
                row, imaging::shifted(doc.at(row).picture(), choice.dx, choice.dy, choice.wrap));
        },
    });
}

} // namespace tessarine::editor
