// The undo and redo stacks and their memory bound.
#include "editor/history.h"

#include <utility>

namespace tessarine::editor {

namespace {

std::size_t pixelBytes(const Snapshot& snapshot)
{
    std::size_t bytes = 0;
    for (const frames::Frame& frame : snapshot.frames)
        bytes += frame.picture.pixels().size();
    return bytes;
}

} // namespace

void History::reset(bool saved)
{
    m_undo.clear();
    m_redo.clear();
    m_bytes = 0;
    m_current = m_nextId++;
    m_saved = saved ? std::optional(m_current) : std::nullopt;
}

void History::record(Snapshot before)
{
    before.id = m_current;
    m_current = m_nextId++;
    for (const Snapshot& dropped : m_redo)
        m_bytes -= pixelBytes(dropped);
    m_redo.clear();
    push(m_undo, std::move(before));
    trim();
}

bool History::undo(frames::Document& doc)
{
    return step(m_undo, m_redo, doc);
}

bool History::redo(frames::Document& doc)
{
    return step(m_redo, m_undo, doc);
}

bool History::step(std::deque<Snapshot>& from, std::deque<Snapshot>& to, frames::Document& doc)
{
    if (from.empty())
        return false;
    Snapshot target = std::move(from.back());
    from.pop_back();
    m_bytes -= pixelBytes(target);
    push(to, Snapshot { std::move(doc.frames), doc.selectedFrame, m_current });
    doc.frames = std::move(target.frames);
    doc.selectedFrame = target.selectedFrame;
    m_current = target.id;
    doc.savedFlag = m_saved == m_current;
    return true;
}

void History::push(std::deque<Snapshot>& stack, Snapshot snapshot)
{
    m_bytes += pixelBytes(snapshot);
    stack.push_back(std::move(snapshot));
}

void History::setLimit(std::size_t bytes)
{
    m_limit = bytes;
    trim();
}

void History::trim()
{
    // The oldest undo step first, then the redo step farthest ahead.
    while (m_bytes > m_limit && !(m_undo.empty() && m_redo.empty())) {
        std::deque<Snapshot>& stack = m_undo.empty() ? m_redo : m_undo;
        m_bytes -= pixelBytes(stack.front());
        stack.pop_front();
    }
}

} // namespace tessarine::editor
