// One image of the icon and the document that holds them.
#pragma once

#include "imaging/image.h"

#include <string>
#include <vector>

namespace tessarine::frames {

struct Frame {
    imaging::Image picture; // exactly the decoded file's pixels
    int width = 0;
    int height = 0;
    int area = 0; // width * height, the sort key
    std::string sourcePath; // as the dialog gave it

    // A frame owning picture; width, height and area come from it.
    static Frame fromImage(imaging::Image picture, std::string sourcePath);
};

using FrameList = std::vector<Frame>;

inline constexpr int kInitialStripWidth = 155;
inline constexpr int kStripMargin = 40; // StripWidth = the largest frame's width + this
inline constexpr int kNoSelection = -1;

// The whole document and the state every view reads.
struct Document {
    FrameList frames;
    int selectedFrame = 0; // -1 for none; any value means none while frames is empty
    bool savedFlag = true; // no unsaved changes
    int stripWidth = kInitialStripWidth;

    // The selected frame, or nullptr when there is none.
    const Frame* selected() const;
};

// Empties the list: SavedFlag true, SelectedFrame 0. StripWidth is left alone.
void clearFrames(Document& doc);

// Removes the frame at position; afterwards the one before it is selected, or none when the first of
// several went, or 0 when the list is empty. Returns false (and changes nothing) for an empty list or
// a position outside it.
bool deleteFrame(Document& doc, int position);

// Stable, ascending by area: equal areas keep the order in which they were added.
void sortFramesByArea(FrameList& frames);

// The end of an import that leaves frames in the list: sorted, StripWidth from the last (largest) frame,
// unsaved, frame 0 selected. Returns false and changes nothing when the list is empty.
bool finishImport(Document& doc);

} // namespace tessarine::frames
