// Two panes side by side with a 4-pixel bar between them, where the first pane's minimum width wins.
#pragma once

#include <QWidget>

namespace tessarine::views {

// Unlike QSplitter it gives its parent no minimum size, so the window around it can shrink freely;
// the panes are simply cut off.
class PaneSplitter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 4;

    // Takes both panes as its children.
    PaneSplitter(QWidget* first, QWidget* second, QWidget* parent = nullptr);

    int firstMinimum() const { return m_firstMinimum; }
    // Moves nothing until the next resize or setSeparatorPosition.
    void setFirstMinimum(int width) { m_firstMinimum = width; }
    int secondMinimum() const { return m_secondMinimum; }
    // Likewise; 0 unless set.
    void setSecondMinimum(int width) { m_secondMinimum = width; }

    // The separator's position: the first pane's width.
    int separatorPosition() const { return m_position; }
    // Asks for a position; the second pane keeps its minimum, then the first pane's minimum wins.
    void setSeparatorPosition(int position);

Q_SIGNALS:
    // A resize or a drag step moved the panes.
    void panesMoved();
    // The user dragged the bar: after panesMoved, for each drag step.
    void separatorDragged(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int limited(int position) const;
    void layoutPanes();

    QWidget* m_first;
    QWidget* m_second;
    QWidget* m_bar; // carries the resize cursor, which the panes would otherwise inherit
    int m_firstMinimum = 0;
    int m_secondMinimum = 0;
    int m_position = 0;
    int m_dragOffset = -1; // pointer x minus the position while the bar is dragged, -1 otherwise
};

} // namespace tessarine::views
