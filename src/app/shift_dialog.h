// The "Shift" dialog: offsets and "Wrap around", previewed while it is open; the arrow keys step by one.
#pragma once

#include "editor/prompter.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace tessarine::app {

class ShiftDialog : public QDialog {
    Q_OBJECT
public:
    // For a width x height frame: offsets -width..width and -height..height, starting at none. preview is
    // called with every change.
    ShiftDialog(int width, int height, editor::PreviewFunction<editor::ShiftChoice> preview, QWidget* parent);

    editor::ShiftChoice choice() const;

protected:
    // Arrow keys anywhere in the dialog move the picture by one pixel, before a focused box takes them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed();

    editor::PreviewFunction<editor::ShiftChoice> m_preview;
    QSpinBox* m_dx;
    QSpinBox* m_dy;
    QCheckBox* m_wrap;
};

} // namespace tessarine::app
