// The document rules: selection, saved flag, delete, clear and the area order.
#include "frames/frame.h"

#include <algorithm>

namespace tessarine::frames {

Frame Frame::fromImage(imaging::Image picture, std::string sourcePath)
{
    Frame frame;
    frame.width = picture.width();
    frame.height = picture.height();
    frame.area = frame.width * frame.height;
    frame.picture = std::move(picture);
    frame.sourcePath = std::move(sourcePath);
    return frame;
}

const Frame* Document::selected() const
{
    if (!selectedFrame || *selectedFrame < 0 || *selectedFrame >= static_cast<int>(frames.size()))
        return nullptr;
    return &frames[static_cast<std::size_t>(*selectedFrame)];
}

void clearFrames(Document& doc)
{
    doc.savedFlag = true;
    doc.frames.clear();
    doc.selectedFrame.reset();
}

bool deleteFrame(Document& doc, int position)
{
    if (position < 0 || position >= static_cast<int>(doc.frames.size()))
        return false;
    doc.frames.erase(doc.frames.begin() + position);
    if (position > 0)
        doc.selectedFrame = position - 1;
    else
        doc.selectedFrame.reset();
    doc.savedFlag = false;
    return true;
}

bool selectFrame(Document& doc, int position)
{
    if (position < 0 || position >= static_cast<int>(doc.frames.size()))
        return false;
    doc.selectedFrame = position;
    return true;
}

void sortFramesByArea(FrameList& frames)
{
    std::stable_sort(
        frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.area < b.area; });
}

bool finishImport(Document& doc)
{
    if (doc.frames.empty())
        return false;
    sortFramesByArea(doc.frames);
    doc.savedFlag = false;
    doc.selectedFrame = 0;
    return true;
}

const Frame* largestFrame(const FrameList& frames)
{
    // The last of equal areas, the frame a sorted list ends with.
    const Frame* largest = nullptr;
    for (const Frame& frame : frames) {
        if (largest == nullptr || frame.area >= largest->area)
            largest = &frame;
    }
    return largest;
}

} // namespace tessarine::frames
