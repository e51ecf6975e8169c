// Shift's dialog.
#include "app/shift_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace tessarine::app {

namespace {

// Lets the user pick a horizontal and a vertical shift and whether it wraps, reporting each change
// to a preview callback. The spin boxes and the check box hold the state. An event filter on the
// dialog and its children turns plain arrow keys into spin box steps, and those raise the same
// signals as typing, so typed and arrow-key changes both reach changed(), which passes choice() to
// the callback.
struct ArrowStep {
    int key;
    bool horizontal;
    int step; // right and down are positive
};

constexpr ArrowStep kArrowSteps[] = {
    { Qt::Key_Left, true, -1 },
    { Qt::Key_Right, true, 1 },
    { Qt::Key_Up, false, -1 },
    { Qt::Key_Down, false, 1 },
};

} // namespace

ShiftDialog::ShiftDialog(
    int width, int height, editor::PreviewFunction<editor::ShiftChoice> preview, QWidget* parent)
    : QDialog(parent)
    , m_preview(std::move(preview))
    , m_dx(new QSpinBox)
    , m_dy(new QSpinBox)
    , m_wrap(new QCheckBox(QStringLiteral("Wrap around")))
{
    setWindowTitle(QStringLiteral("Shift"));
    m_dx->setObjectName(QStringLiteral("Horizontal"));
    // A picture 32 wide allows -32 to 32, a full width either way. The range also stops the arrow
    // keys, since setValue() keeps to it.
    m_dx->setRange(-width, width);
    m_dx->setSuffix(QStringLiteral(" px"));
    m_dy->setObjectName(QStringLiteral("Vertical"));
    m_dy->setRange(-height, height);
    m_dy->setSuffix(QStringLiteral(" px"));
    m_wrap->setObjectName(QStringLiteral("WrapAround"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Horizontal:"), m_dx);
    form->addRow(QStringLiteral("Vertical:"), m_dy);
    form->addRow(QString(), m_wrap);
    auto* hint = new QLabel(QStringLiteral("The arrow keys move the picture by one pixel."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(buttons);

    connect(m_dx, &QSpinBox::valueChanged, this, &ShiftDialog::changed);
    connect(m_dy, &QSpinBox::valueChanged, this, &ShiftDialog::changed);
    connect(m_wrap, &QCheckBox::toggled, this, &ShiftDialog::changed);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Runs after the layout has made the widgets children of the dialog; earlier they would not be
    // found. The search is recursive, so it also reaches the text fields inside the spin boxes,
    // which receive the keys while being edited.
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children)
        child->installEventFilter(this);
    installEventFilter(this);
}

editor::ShiftChoice ShiftDialog::choice() const
{
    return { m_dx->value(), m_dy->value(), m_wrap->isChecked() };
}

bool ShiftDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys from the keypad carry this modifier and still count; with Shift, Ctrl or another
    // modifier the key keeps its usual meaning.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QDialog::eventFilter(watched, event);
    const auto arrow = std::find_if(std::begin(kArrowSteps), std::end(kArrowSteps),
        [key](const ArrowStep& a) { return a.key == key->key(); });
    if (arrow == std::end(kArrowSteps))
        return QDialog::eventFilter(watched, event);
    QSpinBox* box = arrow->horizontal ? m_dx : m_dy;
    // The override only claims the key, so that no shortcut takes it; the press moves.
    if (event->type() == QEvent::KeyPress)
        box->setValue(box->value() + arrow->step);
    event->accept();
    // Returning true keeps the key from the focused widget. Otherwise a spin box would also step
    // on Up, raising its value while this filter lowers the vertical one.
    return true;
}

void ShiftDialog::changed()
{
    // The callback may be empty, in which case changes are simply not shown.
    if (m_preview)
        m_preview(choice());
}

} // namespace tessarine::app
