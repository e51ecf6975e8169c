// One image of the icon and the document that holds them.
#pragma once

#include "codecs/icon_file_reader.h"
#include "codecs/svg_renderer.h"
#include "imaging/image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarine::frames {

// A picture shared by every copy of the document that holds it: never changed after it is made.
using SharedPicture = std::shared_ptr<const imaging::Image>;

using Hotspot = codecs::Hotspot;

// One frame: its size is its picture's, so the two cannot disagree. A frame rendered from a vector picture
// keeps the vector, so other sizes can be rendered from it rather than scaled from its pixels; once its
// pixels are replaced (edited by hand) they are the truth and the vector is forgotten. Every frame has a
// hotspot, the pixel a cursor points with (0,0 unless set), always inside its picture.
class Frame {
public:
    // A frame owning picture; sourcePath as the dialog gave it; vector, when picture was rendered from it.
    Frame(imaging::Image picture, std::string sourcePath,
        std::optional<codecs::VectorSource> vector = std::nullopt);
    // A frame sharing picture, which must not be null.
    Frame(SharedPicture picture, std::string sourcePath);

    const imaging::Image& picture() const { return *m_picture; }
    const SharedPicture& sharedPicture() const { return m_picture; }
    int width() const { return m_picture->width(); }
    int height() const { return m_picture->height(); }
    std::int64_t area() const { return std::int64_t { width() } * height(); } // the sort key
    const std::string& sourcePath() const { return m_sourcePath; }
    // The vector the picture was rendered from, while the pixels are still its rendering.
    const std::optional<codecs::VectorSource>& vector() const { return m_vector; }
    Hotspot hotspot() const { return m_hotspot; }

    // The same frame (source path and hotspot included) showing picture instead, which no vector made.
    // A hotspot beyond the new picture's edges moves onto its last column or row.
    Frame withPicture(imaging::Image picture) const;
    // The same frame pointing at hotspot, moved inside the picture when it lies outside.
    Frame withHotspot(Hotspot hotspot) const;

private:
    SharedPicture m_picture;
    std::string m_sourcePath;
    std::optional<codecs::VectorSource> m_vector;
    Hotspot m_hotspot;
};

using FrameList = std::vector<Frame>;

// The frames and the selection. Every change keeps its rules: no frame without pixels, and a selection
// that is always a position in the list when set. Copies share their pictures.
class Document {
public:
    Document() = default;
    // frames as given (null pictures left out), with selected when it is a position in the result.
    explicit Document(FrameList frames, std::optional<int> selected = std::nullopt);

    const FrameList& frames() const { return m_frames; }
    bool empty() const { return m_frames.empty(); }
    int count() const { return static_cast<int>(m_frames.size()); }
    const Frame& at(int position) const { return m_frames.at(static_cast<std::size_t>(position)); }
    std::optional<int> selectedIndex() const { return m_selected; }
    // The selected frame, or nullptr when there is none.
    const Frame* selected() const;

    // Selects the frame at position. Returns false (and changes nothing) for a position outside the list.
    bool select(int position);
    // Removes the frame at position; afterwards the one before it is selected, or none when the first
    // went. Returns false (and changes nothing) for a position outside the list.
    bool remove(int position);
    // Empties the list: nothing selected.
    void clear();
    // Adds frame at the end, unsorted, as a load goes; false (and nothing added) when it has no pixels.
    bool append(Frame frame);
    // The frame at position shows picture instead, and forgets any vector; false (and nothing changed) for
    // a position outside the list or a picture without pixels.
    bool replacePicture(int position, imaging::Image picture);
    // The same, sharing picture (which must not be null) rather than taking a copy.
    bool replacePicture(int position, SharedPicture picture);
    // The frame at position points at hotspot; false (and nothing changed) for a position outside the
    // list or a hotspot outside its picture.
    bool setHotspot(int position, Hotspot hotspot);
    // The end of a load that leaves frames in the list: sorted by area, frame 0 selected. Returns false
    // and changes nothing when the list is empty.
    bool finishImport();

    // Same frames (pixel for pixel, in order, from the same files, with the same hotspots) and the same
    // selection; shared pictures
    // compare without reading their pixels.
    bool operator==(const Document& other) const;

private:
    FrameList m_frames;
    std::optional<int> m_selected;
};

// Stable, ascending by area: equal areas keep the order in which they were added.
void sortFramesByArea(FrameList& frames);

// The frame with the largest area (the last of equals, as in a sorted list), or nullptr for none.
const Frame* largestFrame(const FrameList& frames);

} // namespace tessarine::frames
