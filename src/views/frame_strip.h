// The right pane: every frame as a thumbnail with its size; clicks choose the selected frame.
#pragma once

#include "frames/frame.h"
#include "views/look.h"

#include <QWidget>

class QMenu;

namespace tessarine::views {

class FrameStrip : public QWidget {
    Q_OBJECT
public:
    FrameStrip(frames::Document& doc, const Look& look, QWidget* parent = nullptr);

    // The menu a right click on a thumbnail opens (not owned).
    void setContextMenu(QMenu* menu) { m_contextMenu = menu; }

    // Repaints from the document with no hover: for changes the strip did not cause (Delete, New,
    // import, pane sizes).
    void refresh();

    // The row drawn with the hover look, or -1.
    int hoverRow() const { return m_hoverRow; }

Q_SIGNALS:
    // A click changed SelectedFrame; the preview should show it at once.
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int rowAt(QPointF position) const;
    // Follows the pointer: repaints only when the hovered row changes or a click's look is pending.
    void hover(QPointF position);
    void selectRow(int row);

    frames::Document& m_doc;
    const Look& m_look;
    QMenu* m_contextMenu = nullptr;
    int m_hoverRow;
    int m_clickedRow; // the row whose click changed the selection, until the next strip event
    int m_selectedBeforeClick;
};

} // namespace tessarine::views
