// How frames are stored: the Storage dialog for the selected frame, and Add Legacy Copies.
#pragma once

#include "editor/editor.h"
#include "editor/save.h"

namespace tessarine::editor {

class StorageEdits {
public:
    // saver tells which frames that follow the default are PNG (Compress Large Frames).
    StorageEdits(Editor& editor, const Saver& saver)
        : m_editor(editor)
        , m_saver(saver)
    {
    }

    // Storage...: the selected frame stored as chosen in the Storage dialog (opened on how it is stored
    // now), one step; tells the user to select a frame when none is.
    void chooseStorage();
    // Add Legacy Copies: 8- and 4-bit copies of each size up to 48 that lacks them (frames::legacyCopies),
    // one step; the selected frame stays selected. Tells the user when there is nothing to add.
    void addLegacyCopies();

private:
    Editor& m_editor;
    const Saver& m_saver;
};

} // namespace tessarine::editor
