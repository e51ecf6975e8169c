// The preview widget: paints from the document and the zoom, takes wheel steps while focused.
#include "views/preview_canvas.h"

#include "imaging/pixel_ops.h"
#include "views/paint_tools.h"
#include "views/preview_paint.h"
#include "views/real_size_view.h"
#include "views/tool_look.h"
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
    setMouseTracking(true); // the status bar reads the pixel under the pointer
}

void PreviewCanvas::setZoomOffset(float offset)
{
    m_zoomOffset = offset;
    update();
}

void PreviewCanvas::setTools(PaintTools* tools)
{
    m_tools = tools;
    const auto follow = [this](Tool tool) {
        setCursor(toolCursor(tool));
        update();
    };
    follow(tools->tool());
    connect(tools, &PaintTools::toolChanged, this, follow);
}

void PreviewCanvas::setToolsPaused(bool paused)
{
    m_toolsPaused = paused;
}

bool PreviewCanvas::showsRealSize() const
{
    return m_tools && touchesPixels(m_tools->tool()) && m_doc.selected() != nullptr;
}

QPoint PreviewCanvas::sourcePoint(QPoint at) const
{
    const frames::Frame* frame = m_doc.selected();
    if (frame == nullptr)
        return {};
    return previewSourcePoint(size(), frame->picture.width(), frame->picture.height(), m_zoomOffset, at);
}

std::optional<QPoint> PreviewCanvas::sourcePixel(QPoint at) const
{
    const frames::Frame* frame = m_doc.selected();
    if (frame == nullptr || frame->picture.isNull())
        return std::nullopt;
    const QSize picture(frame->picture.width(), frame->picture.height());
    if (!previewGeometry(size(), picture.width(), picture.height(), m_zoomOffset).frame.contains(at))
        return std::nullopt;
    if (showsRealSize() && realSizeViewRect(size(), picture).contains(at))
        return std::nullopt;
    return sourcePoint(at);
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPreview(painter, size(), PreviewState { m_doc.selected(), m_zoomOffset }, m_look);
    if (showsRealSize())
        paintRealSizeView(painter, size(), m_doc.selected()->picture, m_focusPixel);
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
    const std::optional<QPoint> pixel = sourcePixel(event->position().toPoint());
    if (frame == nullptr || !pixel)
        return;
    if (event->button() == Qt::LeftButton) {
        const imaging::Rgb rgb = imaging::colorAt(frame->picture, pixel->x(), pixel->y());
        Q_EMIT pixelClicked(*pixel, QColor(rgb.r, rgb.g, rgb.b));
    }
    const bool toolButton = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
    if (m_tools && touchesPixels(m_tools->tool()) && !m_toolsPaused && toolButton
        && m_toolButton == Qt::NoButton) {
        m_toolButton = event->button();
        Q_EMIT toolPressed(*pixel, event->button());
    }
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    hover(at);
    if (m_toolButton != Qt::NoButton)
        Q_EMIT toolDragged(sourcePoint(at));
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != m_toolButton || m_toolButton == Qt::NoButton)
        return;
    m_toolButton = Qt::NoButton;
    Q_EMIT toolDragged(sourcePoint(event->position().toPoint())); // the line reaches where it ended
    Q_EMIT toolReleased();
}

void PreviewCanvas::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Q_EMIT hoverChanged({}, false);
}

void PreviewCanvas::hover(QPoint at)
{
    const std::optional<QPoint> pixel = sourcePixel(at);
    if (pixel && *pixel != m_focusPixel) {
        m_focusPixel = *pixel;
        // A frame larger than the real-size view shows the part around the pointer.
        const frames::Frame* frame = m_doc.selected();
        if (showsRealSize() && std::max(frame->picture.width(), frame->picture.height()) > kRealSizeMaxSide)
            update(realSizeViewRect(size(), QSize(frame->picture.width(), frame->picture.height())));
    }
    Q_EMIT hoverChanged(pixel.value_or(QPoint()), pixel.has_value());
}

} // namespace tessarine::views
