// Undo and Redo: earlier and later states of the frames, bounded in memory, with the point last saved.
#pragma once

#include "frames/frame.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace tessarine::editor {

// The frames and selection of one moment, as a step leaves them.
struct Snapshot {
    frames::FrameList frames;
    std::optional<int> selectedFrame;
    std::uint64_t id = 0; // the document state it is; equal ids are equal documents
};

class History {
public:
    // 256 MiB of pixel bytes over every kept state: some 250 steps of a full eight-size icon (1.4 MiB),
    // or a long session of edits on smaller ones. The oldest steps are dropped first.
    static constexpr std::size_t kDefaultLimit = std::size_t { 256 } << 20;

    // Starts afresh: nothing to undo or redo; the current state is the saved one when saved.
    void reset(bool saved);

    // A step was made: before is the document as it was. Forgets whatever could be redone.
    void record(Snapshot before);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // Puts the state before the last step (after the last undone step) into doc, selection included; the
    // saved flag says whether that is the state last saved. False, and doc untouched, when there is none.
    bool undo(frames::Document& doc);
    bool redo(frames::Document& doc);

    // The current state is what the file holds now.
    void markSaved() { m_saved = m_current; }

    // Pixel bytes held for undo and redo, and the most that is kept: checked when a step is recorded (or
    // the limit set), dropping the oldest steps first, even the last one when it alone is larger. Undo
    // and redo only move states between the stacks and the document, so they drop nothing.
    std::size_t bytes() const { return m_bytes; }
    void setLimit(std::size_t bytes);

private:
    bool step(std::deque<Snapshot>& from, std::deque<Snapshot>& to, frames::Document& doc);
    void push(std::deque<Snapshot>& stack, Snapshot snapshot);
    void trim();

    std::deque<Snapshot> m_undo; // oldest first
    std::deque<Snapshot> m_redo; // the next to redo last
    std::uint64_t m_current = 0;
    std::uint64_t m_nextId = 1;
    std::optional<std::uint64_t> m_saved = 0;
    std::size_t m_bytes = 0;
    std::size_t m_limit = kDefaultLimit;
};

} // namespace tessarine::editor
