// The commands that menu items, toolbar buttons, shortcuts and the strip's context menu share; each
// value is the command's place in the command table.
#pragma once

namespace tessarine::app {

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
};

inline constexpr int kCommandCount = 14;

} // namespace tessarine::app
