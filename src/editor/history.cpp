// The undo and redo stacks, the pictures they share and their memory bound.
#include "editor/history.h"

#include <utility>

namespace tessarine::editor {

void History::reset(frames::Document present, bool saved)
{
    m_undo.clear();
    m_redo.clear();
    m_held.clear();
    m_heldBytes = 0;
    m_bytes = 0;
    m_present = std::move(present);
    m_current = m_nextId++;
    m_saved = saved ? m_current : kNoSavedPoint;
}

void History::record(std::string_view description, frames::Document now)
{
    // Everything that may run out of memory comes first and is undone on the way out.
    m_undo.push_back(Entry { m_present, std::string(description), m_current });
    try {
        hold(m_undo.back().document);
    } catch (...) {
        m_undo.pop_back();
        throw;
    }
    for (const Entry& dropped : m_redo)
        release(dropped.document);
    m_redo.clear();
    m_present = std::move(now);
    m_current = m_nextId++;
    countBytes();
    trim();
}

std::string_view History::undoName() const
{
    return m_undo.empty() ? std::string_view() : m_undo.back().description;
}

std::string_view History::redoName() const
{
    return m_redo.empty() ? std::string_view() : m_redo.back().description;
}

bool History::undo()
{
    return step(m_undo, m_redo);
}

bool History::redo()
{
    return step(m_redo, m_undo);
}

bool History::step(std::deque<Entry>& from, std::deque<Entry>& to)
{
    if (from.empty())
        return false;
    // The present goes onto the other stack under the same step's name, the step's document comes back.
    to.push_back(Entry { m_present, from.back().description, m_current });
    try {
        hold(to.back().document);
    } catch (...) {
        to.pop_back();
        throw;
    }
    Entry& target = from.back();
    release(target.document);
    m_present = std::move(target.document);
    m_current = target.id;
    from.pop_back();
    countBytes();
    return true;
}

void History::hold(const frames::Document& document)
{
    const frames::FrameList& list = document.frames();
    std::size_t held = 0;
    try {
        for (; held < list.size(); ++held) {
            const imaging::Image& picture = list[held].picture();
            Held& entry = m_held.try_emplace(&picture).first->second;
            if (entry.count++ == 0) {
                entry.bytes = picture.pixels().size();
                m_heldBytes += entry.bytes;
            }
        }
    } catch (...) {
        releaseCount(document, held);
        throw;
    }
}

void History::release(const frames::Document& document) noexcept
{
    releaseCount(document, document.frames().size());
}

void History::releaseCount(const frames::Document& document, std::size_t frames) noexcept
{
    for (std::size_t i = 0; i < frames; ++i) {
        const auto it = m_held.find(&document.frames()[i].picture());
        if (it == m_held.end())
            continue;
        if (--it->second.count == 0) {
            m_heldBytes -= it->second.bytes;
            m_held.erase(it);
        }
    }
}

void History::countBytes() noexcept
{
    // Pictures the present document shows cost the history nothing; each is counted once.
    std::size_t shared = 0;
    for (const frames::Frame& frame : m_present.frames()) {
        const auto it = m_held.find(&frame.picture());
        if (it != m_held.end() && !it->second.inPresent) {
            it->second.inPresent = true;
            shared += it->second.bytes;
        }
    }
    for (const frames::Frame& frame : m_present.frames()) {
        if (const auto it = m_held.find(&frame.picture()); it != m_held.end())
            it->second.inPresent = false;
    }
    m_bytes = m_heldBytes - shared;
}

void History::setLimit(std::size_t bytes)
{
    m_limit = bytes;
    trim();
}

void History::trim() noexcept
{
    // The oldest undo step first, then the redo step farthest ahead.
    while (m_bytes > m_limit && !(m_undo.empty() && m_redo.empty())) {
        std::deque<Entry>& stack = m_undo.empty() ? m_redo : m_undo;
        release(stack.front().document);
        stack.pop_front();
        countBytes();
    }
}

} // namespace tessarine::editor
