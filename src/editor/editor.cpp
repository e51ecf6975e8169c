// The one path of every change, the history, the overlay and the change notification.
#include "editor/editor.h"

#include "editor/messages.h"

#include <new>
#include <utility>

namespace tessarine::editor {

Editor::Editor(Prompter& prompter)
    : m_prompter(prompter)
{
    m_history.reset(frames::Document(), true);
}

void Editor::notify(DocumentChange change)
{
    if (m_listener)
        m_listener(change);
}

void Editor::tellOutOfMemory()
{
    // When even the message cannot be shown, the unchanged document says it.
    try {
        m_prompter.tell(kOutOfMemoryMessage, MessageIcon::Error);
    } catch (const std::bad_alloc&) {
    }
}

void Editor::markSaved()
{
    m_history.markSaved();
    notify();
}

void Editor::resetDocument(frames::Document doc, bool saved, DocumentChange change)
{
    settle();
    m_history.reset(std::move(doc), saved);
    notify(change);
}

bool Editor::apply(std::string_view description, const EditFunction& edit, DocumentChange change)
{
    settle();
    try {
        frames::Document working = document();
        if (!edit(working) || working == document())
            return false;
        m_history.record(description, std::move(working));
    } catch (const std::bad_alloc&) {
        tellOutOfMemory();
        return false;
    }
    notify(change);
    return true;
}

void Editor::selectFrame(int row)
{
    settle();
    if (document().selectedIndex() != row && m_history.select(row))
        notify();
}

void Editor::undo()
{
    goThroughHistory(&History::undo);
}

void Editor::redo()
{
    goThroughHistory(&History::redo);
}

void Editor::goThroughHistory(bool (History::*step)())
{
    settle();
    try {
        if ((m_history.*step)())
            notify({ true, false });
    } catch (const std::bad_alloc&) {
        tellOutOfMemory();
    }
}

void Editor::showOverlay(Overlay overlay, std::function<void()> settle)
{
    m_overlay = std::move(overlay);
    m_settle = std::move(settle);
}

void Editor::clearOverlay()
{
    m_overlay = Overlay();
    m_settle = nullptr;
}

void Editor::settle()
{
    if (m_settle) {
        // The flow's own ending applies or drops the overlay; it is taken first so that ending cannot
        // come back here.
        const std::function<void()> settleEdit = std::move(m_settle);
        m_settle = nullptr;
        settleEdit();
    }
    clearOverlay();
}

} // namespace tessarine::editor
