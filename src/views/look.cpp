// Start-up look values.
#include "views/look.h"

#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tessarine::views {

namespace {

// Gathers the colours and fonts the canvases draw with from the application's palette, primary
// screen and menu font. fromApplication makes the label font first, because the strip's label font
// starts as a copy of it and differs only in size. Both fonts are sized in pixels.
constexpr double kLabelPoints = 7.0;
constexpr double kPointsPerInch = 72.0;
constexpr double kDefaultDpi = 96.0;

} // namespace

QFont Look::makeLabelFont(double dpiY)
{
    // A character height in pixels fixed once, so a canvas measures the same text whatever device it
    // paints on (widget or image).
    QFont font(QStringLiteral("Arial"));
    // At 96 dpi this is 7 * 96 / 72 = 9.33, so 9 pixels; at 144 dpi it is 14.
    font.setPixelSize(static_cast<int>(std::lround(kLabelPoints * dpiY / kPointsPerInch)));
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferQuality);
    return font;
}

QFont Look::makeStripLabelFont(const QFont& labelFont, const QFont& menuFont)
{
    QFont font = labelFont;
    // QFontInfo gives pixels even for a menu font set in points, whose own pixelSize() is -1.
    const int menuPixels = QFontInfo(menuFont).pixelSize();
    font.setPixelSize(std::max(labelFont.pixelSize(), menuPixels));
    return font;
}

Look Look::fromApplication()
{
    const QPalette palette = QGuiApplication::palette();
    Look look;
    look.faceColor = palette.color(QPalette::Button);
    look.faceColor.setAlpha(255);
    look.shadowColor = palette.color(QPalette::Dark);
    look.shadowColor.setAlpha(255);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the label font is sized for 96 dpi.
    look.labelFont = makeLabelFont(screen != nullptr ? screen->logicalDotsPerInchY() : kDefaultDpi);
    look.stripLabelFont = makeStripLabelFont(look.labelFont, QApplication::font("QMenu"));
    look.stripLabelColor = QApplication::palette("QMenu").color(QPalette::Active, QPalette::WindowText);
    look.stripLabelColor.setAlpha(255);
    return look;
}

} // namespace tessarine::views
