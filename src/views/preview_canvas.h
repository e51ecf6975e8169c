// The left pane: the selected frame enlarged on a checkerboard.
#pragma once

#include "frames/frame.h"
#include "views/look.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tessarine::views {

class PaintTools;

class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    PreviewCanvas(const frames::Document& doc, const Look& look, QWidget* parent = nullptr);

    float zoomOffset() const { return m_zoomOffset; }
    // Sets the zoom and repaints at once.
    void setZoomOffset(float offset);

    // The painting tools whose cursor the canvas shows and whose presses and drags it reports; without
    // them (or with Select active) the canvas never paints.
    void setTools(PaintTools* tools);
    // While paused (an edit dialog takes the canvas's clicks) a press begins no tool's work.
    void setToolsPaused(bool paused);
    // The source pixel canvas point at shows, or nullopt when at is off the picture or under the real-size
    // view; sourcePoint gives the same pixel grid continued beyond the picture's edges.
    std::optional<QPoint> sourcePixel(QPoint at) const;
    QPoint sourcePoint(QPoint at) const;

Q_SIGNALS:
    // The wheel rewrote the zoom; text is the status-bar form ("150%"). Sent for every wheel event
    // the canvas takes, changed or not.
    void zoomTextChanged(const QString& text);
    // A left click on the picture: the source pixel under the pointer and its colour (alpha ignored).
    void pixelClicked(const QPoint& pixel, const QColor& color);
    // The pointer is over the picture's source pixel (onPicture), or left it.
    void hoverChanged(const QPoint& pixel, bool onPicture);
    // With a painting tool: a press on the picture at a source pixel, the drags that follow it (points
    // on the pixel grid, also beyond the picture) and the release of that button.
    void toolPressed(const QPoint& pixel, Qt::MouseButton button);
    void toolDragged(const QPoint& point);
    void toolReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool showsRealSize() const;
    void hover(QPoint at);

    const frames::Document& m_doc;
    const Look& m_look;
    float m_zoomOffset = 0.0f;
    QPointer<PaintTools> m_tools;
    bool m_toolsPaused = false;
    Qt::MouseButton m_toolButton = Qt::NoButton; // the button of the press a tool is working on
    QPoint m_focusPixel; // the real-size view shows the part around it
};

} // namespace tessarine::views
