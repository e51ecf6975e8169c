// The left pane: the selected frame enlarged on a checkerboard.
#pragma once

#include "frames/frame.h"
#include "views/look.h"

#include <QWidget>

namespace tessarine::views {

class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    PreviewCanvas(const frames::Document& doc, const Look& look, QWidget* parent = nullptr);

    float zoomOffset() const { return m_zoomOffset; }
    // Sets the zoom and repaints at once.
    void setZoomOffset(float offset);

Q_SIGNALS:
    // The wheel rewrote the zoom; text is the status-bar form ("150%"). Sent for every wheel event
    // the canvas takes, changed or not.
    void zoomTextChanged(const QString& text);
    // A left click on the picture: the source pixel under the pointer and its colour (alpha ignored).
    void pixelClicked(const QPoint& pixel, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const frames::Document& m_doc;
    const Look& m_look;
    float m_zoomOffset = 0.0f;
};

} // namespace tessarine::views
