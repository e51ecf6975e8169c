// The commands that menu items, toolbar buttons, shortcuts and the strip's context menu share.
#pragma once

#include <cstddef>

namespace tessarine::app {

// New to Scale keep their historic numbers; the window's own items follow. Each value is the command's row
// in the command table (command_set.cpp), which a static_assert holds to covering every value up to Count.
enum class Command {
    New = 0,
    Open = 1,
    AddFromFile = 2,
    Save = 3,
    SaveAs = 4,
    End = 5,
    Delete = 6,
    PasteFromFile = 7,
    SetAlphaFromColor = 8,
    Readme = 9,
    Website = 10,
    About = 11,
    Shift = 12,
    Scale = 13,
    Undo,
    Redo,
    ExportFrame,
    ExportAllFrames,
    ExportIcns,
    ExportFaviconSet,
    ExportStoreAssets,
    CompressLargeFrames,
    WindowsPreview,
    ZoomIn,
    ZoomOut,
    ZoomActualSize,
    ZoomFit,
    Storage,
    AddLegacyCopies,
    Count, // not a command: how many there are
};

inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(Command::Count);

} // namespace tessarine::app
