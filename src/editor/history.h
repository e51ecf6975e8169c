// Undo and Redo: the current document with the earlier and later ones, bounded in memory, with the point
// last saved.
#pragma once

#include "frames/frame.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessarine::editor {

class History {
public:
    // 256 MiB of pixel bytes that only the history holds: some 250 steps of a full eight-size icon
    // (1.4 MiB), or a long session of edits on smaller ones. The oldest steps are dropped first.
    static constexpr std::size_t kDefaultLimit = std::size_t { 256 } << 20;

    // The current document: the one copy the program edits.
    const frames::Document& present() const { return m_present; }

    // Starts afresh from present: nothing to undo or redo; present is the saved state when saved.
    void reset(frames::Document present, bool saved);

    // The step named description takes the present to now; whatever could be redone is forgotten. When
    // memory runs out this throws std::bad_alloc and the history is as it was.
    void record(std::string_view description, frames::Document now);

    // Selects the present's frame at position, which is not a step: no frame changes. False (and nothing
    // changed) for a position outside the list.
    bool select(int position) { return m_present.select(position); }

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // The name of the step Undo (Redo) would take back (do again); empty when there is none.
    std::string_view undoName() const;
    std::string_view redoName() const;

    // The present becomes the document before the last step (after the last undone step), selection
    // included; false when there is none. When memory runs out this throws std::bad_alloc and the history
    // is as it was.
    bool undo();
    bool redo();

    // The present is what the file holds now.
    void markSaved() { m_saved = m_current; }
    // The history stands where the file was last saved (or loaded unchanged).
    bool isSaved() const { return m_saved == m_current; }

    // Pixel bytes of the pictures only the history holds (a picture the present document shares costs
    // nothing), and the most that is kept: checked when a step is recorded (or the limit set), dropping
    // the oldest steps first, even the last one when it alone is larger.
    std::size_t bytes() const { return m_bytes; }
    void setLimit(std::size_t bytes);
    // Steps that can be undone, then redone.
    std::size_t undoSteps() const { return m_undo.size(); }

private:
    struct Entry {
        frames::Document document;
        std::string description; // of the step between this document and the next
        std::uint64_t id = 0; // the document state it is; equal ids are equal documents
    };
    struct Held {
        std::size_t count = 0; // entries holding the picture
        std::size_t bytes = 0;
        bool inPresent = false; // scratch while bytes are counted
    };

    bool step(std::deque<Entry>& from, std::deque<Entry>& to);
    void hold(const frames::Document& document);
    void release(const frames::Document& document) noexcept;
    void releaseCount(const frames::Document& document, std::size_t frames) noexcept;
    void trim() noexcept;
    void countBytes() noexcept;

    std::deque<Entry> m_undo; // oldest first
    std::deque<Entry> m_redo; // the next to redo last
    frames::Document m_present;
    std::unordered_map<const imaging::Image*, Held> m_held;
    std::size_t m_heldBytes = 0; // of every picture in m_held
    std::uint64_t m_current = 0;
    std::uint64_t m_nextId = 1;
    static constexpr std::uint64_t kNoSavedPoint = ~std::uint64_t { 0 };
    std::uint64_t m_saved = 0; // kNoSavedPoint while no state is the saved one
    std::size_t m_bytes = 0;
    std::size_t m_limit = kDefaultLimit;
};

} // namespace tessarine::editor
