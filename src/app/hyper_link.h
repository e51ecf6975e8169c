// A text link: its own colour, another under the pointer, a hand cursor, no underline.
#pragma once

#include <QColor>
#include <QLabel>

namespace tessarine::app {

class HyperLink : public QLabel {
    Q_OBJECT
public:
    HyperLink(const QString& text, const QColor& normal, const QColor& hover, QWidget* parent = nullptr);

    const QColor& textColor() const { return m_normal; }
    void setTextColor(const QColor& color);
    void setUnderlined(bool underlined);
    bool isHovered() const { return m_hovered; }

Q_SIGNALS:
    // The left button was released over the link.
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showColour();

    QColor m_normal;
    QColor m_hover;
    bool m_hovered = false;
};

} // namespace tessarine::app
