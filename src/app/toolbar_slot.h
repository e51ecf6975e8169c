// A place in the toolbar for a control that is not a button: x + width pixels wide, the control x pixels
// from its left edge and centred vertically. A control that needs more room in the current font gets it.
#pragma once

#include <QWidget>

namespace tessarine::app {

class ToolbarSlot : public QWidget {
    Q_OBJECT
public:
    // Takes control as its child, at least width pixels wide at its own height (for a combo box, its closed
    // field).
    ToolbarSlot(QWidget* control, int x, int width, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_control;
    int m_x;
};

} // namespace tessarine::app
