// The modal "Scale" dialog: which sizes to make from the selected frame, and the remembered choice.
#pragma once

#include "editor/scale_offer.h"

#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QSettings;
class QSpinBox;

namespace tessarine::app {

class ScaleDialog : public QDialog {
    Q_OBJECT
public:
    // Ticked as offer.preset says; sizes in the list marked "existing", larger than the source "enlarged".
    explicit ScaleDialog(const editor::ScaleOffer& offer, QWidget* parent = nullptr);

    // What is ticked and typed now.
    editor::ScaleChoice choice() const;

    // For tests: the standard size's check box (nullptr for a size not offered), and the others.
    QCheckBox* sizeBox(int side) const;
    QCheckBox* customBox() const { return m_customBox; }
    QSpinBox* customWidth() const { return m_customWidth; }
    QSpinBox* customHeight() const { return m_customHeight; }
    QCheckBox* replaceBox() const { return m_replaceBox; }

private:
    void showCustomMarks();

    editor::ScaleOffer m_offer;
    std::array<QCheckBox*, editor::kStandardScaleSizes.size()> m_sizeBoxes {};
    QCheckBox* m_customBox = nullptr;
    QSpinBox* m_customWidth = nullptr;
    QSpinBox* m_customHeight = nullptr;
    QLabel* m_customMarks = nullptr;
    QCheckBox* m_replaceBox = nullptr;
};

// The last choice accepted, nullopt before the first; entries that are not sizes we offer are dropped.
// "Replace existing sizes" is not kept: it could overwrite hand-made frames unseen in a later session.
std::optional<editor::ScaleChoice> loadScaleChoice(const QSettings& settings);
void saveScaleChoice(QSettings& settings, const editor::ScaleChoice& choice);

} // namespace tessarine::app
