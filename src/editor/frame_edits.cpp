// The edits of the selected frame's pixels, one flow for all: Paste from File, Set Alpha from Color and
// Shift.
#include "editor/editor.h"
#include "editor/messages.h"
#include "editor/paths.h"
#include "imaging/decode_image_file.h"
#include "imaging/pixel_ops.h"
#include "imaging/resample.h"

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

void Editor::pasteFromFile()
{
    // The picture is chosen and read before anything changes; it is scaled to the frame on OK.
    std::optional<imaging::Image> source;
    editSelectedFrame(FrameEdit<std::string> {
        "Paste from File",
        kSelectFrameToPasteMessage,
        [&](int, const PreviewFunction<std::string>&) -> std::optional<std::string> {
            const std::vector<std::string> paths
                = m_prompter.chooseFilesToOpen("Paste from File...", kOpenFilters);
            if (paths.empty())
                return std::nullopt;
            const std::string& path = paths.front();
            // Any picture the scaler takes, not only frame-sized ones: it is scaled to the frame.
            imaging::DecodeResult decoded
                = imaging::decodeImageFile(toPath(path), frames::kScaleSourceLimits);
            if (!decoded.ok()) {
                const bool tooLarge = decoded.error() == imaging::DecodeError::TooLarge;
                m_prompter.tell(tooLarge ? scaleSourceRefusal(path)
                                         : refusalMessage(frames::ImportVerdict::Invalid, path),
                    tooLarge ? MessageIcon::Warning : MessageIcon::Error, decodeReason(decoded.failure()));
                return std::nullopt;
            }
            source = std::move(decoded).image();
            return path;
        },
        [&](frames::Document& doc, int row, const std::string&) {
            const frames::Frame& frame = doc.at(row);
            imaging::ScaleResult scaled = imaging::scaleToFit(
                *source, frame.width(), frame.height(), { .limits = frames::kScaleLimits });
            if (!scaled) {
                m_prompter.tell(kScaleFailedMessage, MessageIcon::Error, scaleReason(scaled.failure()));
                return false;
            }
            return doc.replacePicture(row, std::move(scaled).value());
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
