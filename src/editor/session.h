// One editing session: the editor and every command flow over it, made together because they call one
// another (Open settles unsaved changes through Save, an SVG opened chooses its sizes through Scale).
#pragma once

#include "editor/editor.h"
#include "editor/export.h"
#include "editor/frame_edits.h"
#include "editor/import.h"
#include "editor/paint.h"
#include "editor/save.h"
#include "editor/scale.h"
#include "editor/storage.h"

#include <utility>

namespace tessarine::editor {

struct Session {
    // decode reads every imported file (frames::decodeForImport unless a test fakes it).
    explicit Session(Prompter& prompter, DecodeFunction decode = {})
        : editor(prompter)
        , importer(editor, saver, scaler, std::move(decode))
    {
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Editor editor;
    Saver saver { editor };
    Exporter exporter { editor };
    Scaler scaler { editor };
    Importer importer;
    FrameEdits edits { editor };
    Painter painter { editor };
    StorageEdits storage { editor, saver };
};

} // namespace tessarine::editor
