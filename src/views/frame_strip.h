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

Q_SIGNALS:
    // A click changed SelectedFrame; the preview should show it at once.
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    frames::Document& m_doc;
    const Look& m_look;
    QMenu* m_contextMenu = nullptr;
};

} // namespace tessarine::views
