// The right pane: every frame as a thumbnail with its size; clicks choose the selected frame. A vertical
// scroll bar shows while the rows do not fit.
#pragma once

#include "frames/frame.h"
#include "views/look.h"

#include <QWidget>

#include <optional>

class QMenu;
class QScrollBar;

namespace tessarine::views {

class FrameStrip : public QWidget {
    Q_OBJECT
public:
    // Reads doc; a click asks for a new selection through rowClicked, the editor decides.
    FrameStrip(const frames::Document& doc, const Look& look, QWidget* parent = nullptr);

    // The menu a right click on a thumbnail opens (not owned).
    void setContextMenu(QMenu* menu) { m_contextMenu = menu; }

    // Repaints from the document with no hover: for changes the strip did not cause (Delete, New,
    // import, pane sizes).
    void refresh();
    // Scrolls just far enough for the selected row to be seen whole, after the program chose it.
    void showSelection();

    // The row drawn with the hover look, or -1.
    int hoverRow() const { return m_hoverRow; }

Q_SIGNALS:
    // A left or right click on the thumbnail at row: a request to select it. The receiver changes the
    // selection (or not) before the signal returns; the strip then repaints from the document.
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int rowAt(QPointF position) const;
    // The scroll bar shown, sized and ranged for the rows, or hidden while they fit.
    void fitScrollBar();
    // The width the rows are drawn in: the strip less a shown scroll bar.
    int canvasWidth() const;
    int scrollOffset() const;
    // Follows the pointer: repaints only when the hovered row changes or a click's look is pending.
    void hover(QPointF position);
    void selectRow(int row);

    const frames::Document& m_doc;
    const Look& m_look;
    QMenu* m_contextMenu = nullptr;
    QScrollBar* m_scrollBar;
    int m_hoverRow;
    int m_clickedRow; // the row whose click changed the selection, until the next strip event
    std::optional<int> m_selectedBeforeClick;
};

} // namespace tessarine::views
