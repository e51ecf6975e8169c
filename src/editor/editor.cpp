// Command flows. Placeholder bodies until the import and save flows land.
#include "editor/editor.h"

namespace tessarine::editor {

Editor::Editor(Prompter& prompter)
    : m_prompter(prompter)
{
}

Changes Editor::newDocument()
{
    Changes changes;
    if (!m_doc.frames.empty()) {
        const Answer answer = m_prompter.ask("Save changes?", true);
        if (answer == Answer::Yes)
            return saveIcon(true);
        if (answer != Answer::No)
            return changes;
    }
    frames::clearFrames(m_doc);
    changes.repaint = true;
    return changes;
}

Changes Editor::importImages(bool append)
{
    (void)append;
    return {};
}

Changes Editor::addFiles(const std::vector<std::string>& paths)
{
    (void)paths;
    return {};
}

Changes Editor::deleteSelected()
{
    Changes changes;
    changes.repaint = frames::deleteFrame(m_doc, m_doc.selectedFrame);
    return changes;
}

Changes Editor::saveIcon(bool saveAs)
{
    (void)saveAs;
    return {};
}

EndDecision Editor::endProgram(Changes& changes)
{
    if (m_doc.frames.empty() || m_doc.savedFlag)
        return EndDecision::Quit;
    switch (m_prompter.ask("Do you want to save changes?", true)) {
    case Answer::Yes:
        changes = saveIcon(true);
        return EndDecision::Stay;
    case Answer::No:
        return EndDecision::Quit;
    case Answer::Cancel:
        break;
    }
    return EndDecision::Stay;
}

} // namespace tessarine::editor
