// Toolbar slot: the control keeps its left margin and is re-centred when the toolbar gives the slot its
// height.
#include "app/toolbar_slot.h"

#include <algorithm>

namespace tessarine::app {

ToolbarSlot::ToolbarSlot(QWidget* control, int x, int width, QWidget* parent)
    : QWidget(parent)
    , m_control(control)
    , m_x(x)
{
    m_control->setParent(this);
    // The size hint of a combo box holds its longest item with the frame and the arrow.
    const int fitted = std::max(width, m_control->sizeHint().width());
    m_control->setGeometry(x, 0, fitted, m_control->height());
    setFixedWidth(x + fitted);
}

QSize ToolbarSlot::sizeHint() const
{
    return { m_x + m_control->width(), m_control->height() };
}

void ToolbarSlot::resizeEvent(QResizeEvent*)
{
    m_control->move(m_x, (height() - m_control->height()) / 2); // the fraction dropped
}

} // namespace tessarine::app
