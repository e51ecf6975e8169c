// The pane splitter: the limits on the separator and dragging its bar.
#include "views/pane_splitter.h"

#include <QMouseEvent>

#include <algorithm>

namespace tessarine::views {

// After the first layout here, a call, a resize and a drag step all move the panes through
// setSeparatorPosition, which limits the request, stores the result and lays out both panes and
// the bar. Only the limited value is kept, so a separator pushed left by a narrow window stays
// there when the window widens.
PaneSplitter::PaneSplitter(QWidget* first, QWidget* second, QWidget* parent)
    : QWidget(parent)
    , m_first(first)
    , m_second(second)
    , m_bar(new QWidget(this))
{
    m_first->setParent(this);
    m_second->setParent(this);
    // Its mouse events are left to the splitter, which drags.
    m_bar->setCursor(Qt::SplitHCursor);
    layoutPanes();
}

int PaneSplitter::limited(int position) const
{
    // The order decides who loses when room is short: at width 300 with minimums 250 and 100, a
    // request for 280 becomes 196, then 250, and the second pane gets 46.
    position = std::min(position, width() - kBarWidth - std::max(m_secondMinimum, 0));
    position = std::max(position, m_firstMinimum); // then the first pane's minimum wins
    return std::max(position, 0);
}

void PaneSplitter::setSeparatorPosition(int position)
{
    m_position = limited(position);
    layoutPanes();
}

void PaneSplitter::layoutPanes()
{
    m_first->setGeometry(0, 0, m_position, height());
    m_bar->setGeometry(m_position, 0, kBarWidth, height());
    m_second->setGeometry(m_position + kBarWidth, 0, std::max(width() - kBarWidth - m_position, 0), height());
    Q_EMIT panesMoved();
}

void PaneSplitter::resizeEvent(QResizeEvent*)
{
    setSeparatorPosition(m_position);
}

void PaneSplitter::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    // Presses that a pane ignores arrive here too, so x must lie on the bar.
    if (event->button() == Qt::LeftButton && x >= m_position && x < m_position + kBarWidth)
        m_dragOffset = x - m_position;
}

void PaneSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragOffset < 0)
        return;
    setSeparatorPosition(event->position().toPoint().x() - m_dragOffset);
    Q_EMIT separatorDragged(m_position);
}

void PaneSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = -1;
}

} // namespace tessarine::views
