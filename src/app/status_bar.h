// The main window's status bar: the file's name, the frame count, the zoom and the pixel under the pointer.
#pragma once

#include <QStatusBar>

#include <array>

class QLabel;

namespace tessarine::app {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    // The fields, left to right.
    enum class Field { FileName, FrameCount, Zoom, Pixel };

    // "Frames: 0" and the zoom at 100 %, the other fields empty.
    explicit StatusBar(QWidget* parent = nullptr);

    // A field shows text, growing past its width when the text needs it, while there is room.
    void showText(Field field, const QString& text);
    // The field, for a control that writes to it itself (the pixel readout).
    QLabel* field(Field field) const;

private:
    std::array<QLabel*, 4> m_fields {};
};

} // namespace tessarine::app
