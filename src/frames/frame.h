// One image of the icon and the document that holds them.
#pragma once

#include "imaging/image.h"

#include <optional>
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

// The whole document and the state every view reads.
struct Document {
    FrameList frames;
    std::optional<int> selectedFrame; // always a position in frames when set
    bool savedFlag = true; // no unsaved changes

    // The selected frame, or nullptr when there is none.
    const Frame* selected() const;
};

// Empties the list: saved, nothing selected.
void clearFrames(Document& doc);

// Removes the frame at position; afterwards the one before it is selected, or none when the first went.
// Returns false (and changes nothing) for a position outside the list.
bool deleteFrame(Document& doc, int position);

// Selects the frame at position. Returns false (and changes nothing) for a position outside the list.
bool selectFrame(Document& doc, int position);

// Stable, ascending by area: equal areas keep the order in which they were added.
void sortFramesByArea(FrameList& frames);

// The end of an import that leaves frames in the list: sorted, unsaved, frame 0 selected. Returns false
// and changes nothing when the list is empty.
bool finishImport(Document& doc);

// The frame with the largest area (the last of equals, as in a sorted list), or nullptr for none.
const Frame* largestFrame(const FrameList& frames);

} // namespace tessarine::frames
