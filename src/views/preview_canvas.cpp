// The preview widget: paints from the document and the zoom, takes wheel steps while focused.
#include "views/preview_canvas.h"

#include "imaging/pixel_ops.h"
#include "views/preview_paint.h"
#include "views/zoom.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace tessarine::views {

namespace {

constexpr int kFocusInset = 2;

// The dotted focus rectangle: every other pixel of a one-pixel frame inside the canvas edge.
void paintFocusFrame(QPainter& painter, const QRect& box)
{
    const QBrush dots(QColor(255, 255, 255), Qt::Dense4Pattern);
    painter.setBrushOrigin(0, 0);
    painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), dots);
    painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), dots);
    painter.fillRect(QRect(box.left(), box.top() + 1, 1, box.height() - 2), dots);
    painter.fillRect(QRect(box.right(), box.top() + 1, 1, box.height() - 2), dots);
}

} // namespace

PreviewCanvas::PreviewCanvas(const frames::Document& doc, const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_look(look)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted anew
}

void PreviewCanvas::setZoomOffset(float offset)
{
    m_zoomOffset = offset;
    update();
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPreview(painter, size(), PreviewState { m_doc.selected(), m_zoomOffset }, m_look);
    if (hasFocus())
        paintFocusFrame(painter, rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset));
}

void PreviewCanvas::wheelEvent(QWheelEvent* event)
{
    // The wheel belongs to the focused canvas, as a click gives it the focus.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    event->accept();
    m_zoomOffset = wheelZoomStep(m_zoomOffset, event->angleDelta().y());
    Q_EMIT zoomTextChanged(zoomText(m_zoomOffset));
    update();
}

void PreviewCanvas::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event); // the click still gives the canvas the focus
    const frames::Frame* frame = m_doc.selected();
    if (event->button() != Qt::LeftButton || frame == nullptr || frame->picture().isNull())
        return;
    const std::optional<QPoint> pixel = previewSourcePixel(size(), frame->picture().width(),
        frame->picture().height(), m_zoomOffset, event->position().toPoint());
    if (!pixel)
        return;
    const imaging::Rgb rgb = imaging::colorAt(frame->picture(), pixel->x(), pixel->y());
    Q_EMIT pixelClicked(*pixel, QColor(rgb.r, rgb.g, rgb.b));
}

} // namespace tessarine::views
