// Start-up look values.
#include "views/look.h"

#include <QGuiApplication>
#include <QPalette>

namespace tessarine::views {

Look Look::fromApplication()
{
    const QPalette palette = QGuiApplication::palette();
    Look look;
    look.faceColor = palette.color(QPalette::Button);
    look.shadowColor = palette.color(QPalette::Dark);
    look.shadowColor.setAlpha(255);
    look.labelFont = QFont(QStringLiteral("Arial"));
    look.labelFont.setPointSize(7);
    look.labelFont.setBold(true);
    return look;
}

} // namespace tessarine::views
