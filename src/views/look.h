// Colours and font read once at start-up and shared by both canvases.
#pragma once

#include <QColor>
#include <QFont>

namespace tessarine::views {

struct Look {
    QColor faceColor; // the palette's button face
    QColor shadowColor; // the palette's button shadow, opaque
    QFont labelFont; // "Arial" 7 pt bold

    // Reads the application palette and makes the label font; call once after QApplication exists.
    static Look fromApplication();
};

} // namespace tessarine::views
