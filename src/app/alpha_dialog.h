// The "Set Alpha from Color" dialog: a colour, a tolerance and "All frames", previewed while it is open.
#pragma once

#include "editor/prompter.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace tessarine::views {
class PreviewCanvas;
}

namespace tessarine::app {

class AlphaFromColorDialog : public QDialog {
    Q_OBJECT
public:
    // preview is called with the initial choice when the dialog runs and with every change after; while
    // it runs, a click on canvas (when given) picks the colour under the pointer.
    AlphaFromColorDialog(const editor::AlphaChoice& initial,
        editor::PreviewFunction<editor::AlphaChoice> preview, views::PreviewCanvas* canvas, QWidget* parent);

    editor::AlphaChoice choice() const;
    void setColor(const QColor& color);

    // Shows the dialog modal over every window, except that the canvas still takes clicks, until OK or
    // Cancel. The choice, or nullopt when cancelled.
    std::optional<editor::AlphaChoice> run();

private:
    void chooseColor();
    void changed();

    editor::PreviewFunction<editor::AlphaChoice> m_preview;
    QPointer<views::PreviewCanvas> m_canvas; // the main window's; it may go first
    QColor m_color;
    QLabel* m_swatch;
    QSpinBox* m_tolerance;
    QCheckBox* m_allFrames;
};

} // namespace tessarine::app
