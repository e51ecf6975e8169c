// The frame strip widget: hover, clicks, the context menu; painting is frame_strip_paint.
#include "views/frame_strip.h"

#include "views/frame_strip_paint.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tessarine::views {

FrameStrip::FrameStrip(const frames::Document& doc, const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_look(look)
    , m_hoverRow(kNoRow)
    , m_clickedRow(kNoRow)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted anew
}

void FrameStrip::refresh()
{
    m_hoverRow = kNoRow;
    m_clickedRow = kNoRow;
    update();
}

void FrameStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const StripState state { &m_doc.frames, m_doc.selectedFrame, m_hoverRow, m_clickedRow,
        m_selectedBeforeClick };
    paintFrameStrip(painter, size(), state, m_look);
}

int FrameStrip::rowAt(QPointF position) const
{
    const QPoint pixel(
        static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y())));
    return frameStripRowAt(m_doc.frames, width(), pixel);
}

void FrameStrip::hover(QPointF position)
{
    const int row = rowAt(position);
    if (row == m_hoverRow && m_clickedRow == kNoRow)
        return;
    m_hoverRow = row;
    m_clickedRow = kNoRow;
    update();
}

void FrameStrip::selectRow(int row)
{
    // Until the next strip event the strip looks as the click's own repaint did: the clicked row
    // hovered, the old selection still shown if it lies above.
    m_clickedRow = row;
    m_selectedBeforeClick = m_doc.selectedFrame;
    m_hoverRow = row;
    Q_EMIT rowClicked(row);
    update();
}

void FrameStrip::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position());
    if (row == kNoRow || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) {
        hover(event->position());
        return;
    }
    selectRow(row);
    if (event->button() == Qt::RightButton && m_contextMenu != nullptr) {
        m_contextMenu->exec(event->globalPosition().toPoint() - QPoint(1, 1));
        // Its command may have changed the list meanwhile; the click's look and the hover are stale.
        refresh();
    }
}

void FrameStrip::mouseReleaseEvent(QMouseEvent* event)
{
    hover(event->position());
}

void FrameStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click selects nothing.
    hover(event->position());
}

void FrameStrip::mouseMoveEvent(QMouseEvent* event)
{
    hover(event->position());
}

void FrameStrip::enterEvent(QEnterEvent* event)
{
    hover(event->position());
}

void FrameStrip::leaveEvent(QEvent*)
{
    if (m_hoverRow != kNoRow || m_clickedRow != kNoRow)
        refresh();
}

void FrameStrip::resizeEvent(QResizeEvent*)
{
    // A resize repaints everything anyway; the hover must not outlive it.
    m_hoverRow = kNoRow;
    m_clickedRow = kNoRow;
}

} // namespace tessarine::views
