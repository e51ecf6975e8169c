// The About window: logo, name, a short note, the website link and the version.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tessarine::app {

class HyperLink;
class Launcher;

// A top-level window of its own, 370 x 225 inside, not modal. OK, the close box and Alt+F4 close it.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    // faceColor fills the footer band; the link opens the website through launcher.
    AboutWindow(const QColor& faceColor, Launcher& launcher);

    static constexpr QSize kInnerSize { 370, 225 };
};

} // namespace tessarine::app
