// Toolbar slot: the control keeps its left margin and is re-centred when the toolbar gives the slot its
// height.
#include "app/toolbar_slot.h"

namespace tessarine::app {

ToolbarSlot::ToolbarSlot(QWidget* control, int x, int width, QWidget* parent)
    : QWidget(parent)
    , m_control(control)
    , m_x(x)
{
    m_control->setParent(this);
    m_control->setGeometry(x, 0, width, m_control->height());
    setFixedWidth(x + width);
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
