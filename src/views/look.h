// Colours and font read once at start-up and shared by both canvases.
#pragma once

#include <QColor>
#include <QFont>

namespace tessarine::views {

struct Look {
    QColor faceColor; // the palette's button face, opaque
    QColor shadowColor; // the palette's button shadow, opaque
    QFont labelFont; // "Arial" bold, 7 points at the screen's resolution, as a pixel size
    // The strip's size labels: read like the menus, in the label font but never smaller than the menu
    // font, and in the menu's text colour. Unset: the label font and the shadow colour.
    QFont stripLabelFont;
    QColor stripLabelColor;

    // Reads the application palette and makes the label font; call once after QApplication exists.
    static Look fromApplication();
    // labelFont, as large as menuFont at least.
    static QFont makeStripLabelFont(const QFont& labelFont, const QFont& menuFont);
    // "Arial" bold with a character height of 7 points at dpiY dots per inch, rounded to whole pixels.
    static QFont makeLabelFont(double dpiY);
};

} // namespace tessarine::views
