// Where a cursor's hotspot goes when its frame's pixels move or a frame is made from it at another size.
#pragma once

#include "codecs/icon_file_reader.h"

namespace tessarine::frames {

// The hotspot of a width x height frame whose pixels moved by dx, dy: around the edges with them when
// they wrap, else onto the nearest pixel inside.
codecs::Hotspot shiftedHotspot(codecs::Hotspot hotspot, int dx, int dy, bool wrap, int width, int height);

// The same relative point of a width x height frame made from a fromWidth x fromHeight one, rounded to the
// nearest pixel inside it.
codecs::Hotspot scaledHotspot(codecs::Hotspot hotspot, int fromWidth, int fromHeight, int width, int height);

} // namespace tessarine::frames
