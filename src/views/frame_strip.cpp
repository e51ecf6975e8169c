// Frame strip (placeholder painting until the views land).
#include "views/frame_strip.h"

#include <QPainter>

namespace tessarine::views {

FrameStrip::FrameStrip(frames::Document& doc, const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_look(look)
{
}

void FrameStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_look.faceColor);
}

} // namespace tessarine::views
