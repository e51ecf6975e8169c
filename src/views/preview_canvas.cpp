// Preview canvas (placeholder painting until the views land).
#include "views/preview_canvas.h"

#include <QPainter>

namespace tessarine::views {

PreviewCanvas::PreviewCanvas(const frames::Document& doc, const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_look(look)
{
    setFocusPolicy(Qt::StrongFocus);
}

void PreviewCanvas::setZoomOffset(float offset)
{
    m_zoomOffset = offset;
    update();
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(41, 41, 41));
}

} // namespace tessarine::views
