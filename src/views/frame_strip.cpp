// The frame strip widget: hover, clicks, the context menu; painting is frame_strip_paint.
#include "views/frame_strip.h"

#include "views/frame_strip_paint.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace tessarine::views {

namespace {

constexpr int kScrollStep = 20; // one arrow click or a third of a wheel notch

} // namespace

FrameStrip::FrameStrip(const frames::Document& doc, const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_look(look)
    , m_scrollBar(new QScrollBar(Qt::Vertical, this))
    , m_hoverRow(kNoRow)
    , m_clickedRow(kNoRow)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted anew
    m_scrollBar->hide();
    m_scrollBar->setSingleStep(kScrollStep);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] {
        // The rows moved under the pointer: hover whatever lies there now.
        m_hoverRow = kNoRow;
        m_clickedRow = kNoRow;
        if (underMouse())
            m_hoverRow = rowAt(mapFromGlobal(QCursor::pos()));
        update();
    });
}

void FrameStrip::refresh()
{
    m_hoverRow = kNoRow;
    m_clickedRow = kNoRow;
    fitScrollBar();
    update();
}

void FrameStrip::showSelection()
{
    if (!m_doc.selectedIndex() || m_scrollBar->isHidden())
        return;
    const RowBand band = frameStripRowBand(m_doc.frames(), *m_doc.selectedIndex());
    // A row taller than the strip shows from its top.
    if (band.bottom > m_scrollBar->value() + height())
        m_scrollBar->setValue(band.bottom - height());
    if (band.top < m_scrollBar->value())
        m_scrollBar->setValue(band.top);
    m_hoverRow = kNoRow; // as after any change the strip did not cause
}

void FrameStrip::fitScrollBar()
{
    const int overflow = frameStripContentHeight(m_doc.frames()) - height();
    if (overflow <= 0) {
        m_scrollBar->setValue(0);
        m_scrollBar->hide();
        return;
    }
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    m_scrollBar->setRange(0, overflow);
    m_scrollBar->setPageStep(height());
    m_scrollBar->show();
}

int FrameStrip::canvasWidth() const
{
    return m_scrollBar->isHidden() ? width() : std::max(width() - m_scrollBar->width(), 0);
}

int FrameStrip::scrollOffset() const
{
    return m_scrollBar->isHidden() ? 0 : m_scrollBar->value();
}

void FrameStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const StripState state { &m_doc.frames(), m_doc.selectedIndex(), m_hoverRow, m_clickedRow,
        m_selectedBeforeClick, scrollOffset() };
    paintFrameStrip(painter, QSize(canvasWidth(), height()), state, m_look);
}

int FrameStrip::rowAt(QPointF position) const
{
    const QPoint pixel(
        static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y())));
    if (pixel.x() >= canvasWidth())
        return kNoRow; // on the scroll bar
    return frameStripRowAt(m_doc.frames(), canvasWidth(), pixel + QPoint(0, scrollOffset()));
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
    m_selectedBeforeClick = m_doc.selectedIndex();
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
    fitScrollBar();
}

void FrameStrip::wheelEvent(QWheelEvent* event)
{
    if (m_scrollBar->isHidden()) {
        event->ignore();
        return;
    }
    // The bar scrolls as if the wheel were over it.
    QCoreApplication::sendEvent(m_scrollBar, event);
}

} // namespace tessarine::views
