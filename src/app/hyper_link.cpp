// The link's colours follow the pointer; it acts on the left button's release.
#include "app/hyper_link.h"

#include <QMouseEvent>

namespace tessarine::app {

HyperLink::HyperLink(const QString& text, const QColor& normal, const QColor& hover, QWidget* parent)
    : QLabel(text, parent)
    , m_normal(normal)
    , m_hover(hover)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    // Explicit, or a parent with a button background (the toolbar) would make it ButtonText.
    setForegroundRole(QPalette::WindowText);
    showColour();
}

void HyperLink::setTextColor(const QColor& color)
{
    m_normal = color;
    showColour();
}

void HyperLink::setUnderlined(bool underlined)
{
    QFont font = this->font();
    font.setUnderline(underlined);
    setFont(font);
}

void HyperLink::showColour()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_hovered ? m_hover : m_normal);
    setPalette(palette);
}

void HyperLink::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    showColour();
    QLabel::enterEvent(event);
}

void HyperLink::leaveEvent(QEvent* event)
{
    m_hovered = false;
    showColour();
    QLabel::leaveEvent(event);
}

void HyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace tessarine::app
