// The options of File > Export > "Favicon Set..." and "Windows Store Assets...": name, background, the
// apple-touch-icon's margin and Crisp edges.
#pragma once

#include "editor/asset_export.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace tessarine::app {

class AssetSetDialog : public QDialog {
    Q_OBJECT
public:
    AssetSetDialog(editor::AssetSetKind kind, const frames::SetOptions& initial, QWidget* parent);

    // What the dialog shows; a background that is not "#RRGGBB" keeps the one it opened with.
    frames::SetOptions choice() const;

private:
    void chooseColor();

    editor::AssetSetKind m_kind;
    frames::SetOptions m_initial;
    QLineEdit* m_name;
    QCheckBox* m_plated; // Windows Store assets only: the tiles stand on the background
    QLineEdit* m_background;
    QSpinBox* m_margin; // favicon set only
    QCheckBox* m_crisp;
};

} // namespace tessarine::app
