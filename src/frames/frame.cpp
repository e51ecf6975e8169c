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
    if (selectedFrame < 0 || selectedFrame >= static_cast<int>(frames.size()))
        return nullptr;
    return &frames[static_cast<std::size_t>(selectedFrame)];
}

void clearFrames(Document& doc)
{
    doc.savedFlag = true;
    doc.frames.clear();
    doc.selectedFrame = 0;
}

bool deleteFrame(Document& doc, int position)
{
    if (doc.frames.empty() || position < 0 || position >= static_cast<int>(doc.frames.size()))
        return false;
    doc.frames.erase(doc.frames.begin() + position);
    if (doc.frames.empty())
        doc.selectedFrame = 0;
    else
        doc.selectedFrame = position > 0 ? position - 1 : kNoSelection;
    doc.savedFlag = false;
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
    // The last frame has the largest area, not necessarily the largest width.
    doc.stripWidth = doc.frames.back().picture.width() + kStripMargin;
    doc.savedFlag = false;
    doc.selectedFrame = 0;
    return true;
}

} // namespace tessarine::frames
