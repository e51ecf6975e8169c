// Paste from File: a picture file, scaled to fit, replaces the selected frame's picture.
#include "editor/editor.h"
#include "editor/messages.h"
#include "editor/paths.h"
#include "imaging/decode_image_file.h"
#include "imaging/resample.h"

namespace tessarine::editor {

Changes Editor::pasteFromFile()
{
    Changes changes;
    const std::optional<std::size_t> row = selectedOrTell(kSelectFrameToPasteMessage);
    if (!row)
        return changes;
    const std::vector<std::string> paths = m_prompter.chooseFilesToOpen("Paste from File...", kOpenFilters);
    if (paths.empty())
        return changes;
    const std::string& path = paths.front();

    // Any picture the scaler takes, not only frame-sized ones: it is scaled to the frame.
    imaging::DecodeResult decoded = imaging::decodeImageFile(toPath(path), imaging::kScaleSourceLimits);
    if (!decoded.ok()) {
        if (decoded.error() == imaging::DecodeError::TooLarge)
            m_prompter.tell(scaleSourceRefusal(path), MessageIcon::Warning);
        else
            m_prompter.tell(refusalMessage(frames::ImportVerdict::Invalid, path), MessageIcon::Error);
        return changes;
    }

    const UndoStep step(*this);
    frames::Frame& frame = m_doc.frames[*row];
    frame.picture = imaging::scaleToFit(decoded.image(), frame.width, frame.height);
    changes.repaint = true;
    return changes;
}

} // namespace tessarine::editor
