// Status bar fields that keep their widths unless their text needs more.
#include "app/status_bar.h"

#include "views/zoom.h"

#include <QLabel>

#include <algorithm>

namespace tessarine::app {

namespace {

constexpr int kFieldWidths[] = { 100, 80, 80, 150 };

// A status bar field: its width, or wider when its text needs more, while there is room; cut off when the
// window is narrower.
class StatusField : public QLabel {
public:
    StatusField(int width, QWidget* parent)
        : QLabel(parent)
        , m_baseWidth(width)
        , m_width(width)
    {
        setTextFormat(Qt::PlainText);
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setMaximumWidth(width);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return { m_width, QLabel::sizeHint().height() }; }
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

    void showText(const QString& text)
    {
        setText(text);
        const int needed = fontMetrics().horizontalAdvance(text) + 2 * frameWidth() + 2 * margin() + 4;
        const int width = std::max(m_baseWidth, needed);
        if (width == m_width)
            return;
        m_width = width;
        setMaximumWidth(width);
        updateGeometry();
    }

private:
    int m_baseWidth;
    int m_width;
};

} // namespace

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        auto* label = new StatusField(kFieldWidths[i], this);
        label->setObjectName(QStringLiteral("StatusField%1").arg(i));
        addWidget(label);
        m_fields[i] = label;
    }
    showText(Field::FrameCount, QStringLiteral("Frames: 0"));
    showText(Field::Zoom, views::zoomText(0.0f));
}

void StatusBar::showText(Field which, const QString& text)
{
    static_cast<StatusField*>(field(which))->showText(text);
}

QLabel* StatusBar::field(Field which) const
{
    return m_fields[static_cast<std::size_t>(which)];
}

} // namespace tessarine::app
