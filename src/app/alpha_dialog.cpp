// Set Alpha from Color's dialog. Qt's modality would block the main window's preview as well, so the
// dialog runs without it and a filter on the main window turns away its input, letting through only
// clicks on the preview canvas (and its wheel, to zoom in on what to pick).
#include "app/alpha_dialog.h"

#include "views/preview_canvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine::app {

namespace {

constexpr QSize kSwatchSize { 48, 22 };

// While it lives, input to blocked (the main window) and everything in it is dropped, except the canvas's
// clicks and wheel. It watches only that window's objects, not the whole application.
class AllButCanvasBlocker final : public QObject {
public:
    AllButCanvasBlocker(QWidget* blocked, QWidget* canvas, QDialog* dialog)
        : m_blocked(blocked)
        , m_canvas(canvas)
        , m_dialog(dialog)
    {
        if (blocked == nullptr)
            return;
        m_watched << blocked;
        const QList<QObject*> inside = blocked->findChildren<QObject*>();
        for (QObject* object : inside) {
            if (!belongsToDialog(object))
                m_watched << object;
        }
        for (const QPointer<QObject>& object : std::as_const(m_watched))
            object->installEventFilter(this);
    }
    ~AllButCanvasBlocker() override
    {
        for (const QPointer<QObject>& object : std::as_const(m_watched)) {
            if (object)
                object->removeEventFilter(this);
        }
    }
    AllButCanvasBlocker(const AllButCanvasBlocker&) = delete;
    AllButCanvasBlocker& operator=(const AllButCanvasBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // The preview scrolls: its clicks arrive at the canvas's viewport, inside the canvas.
            if (watched == m_canvas
                || (m_canvas && watched->isWidgetType()
                    && m_canvas->isAncestorOf(static_cast<QWidget*>(watched)))) {
                if (event->type() == QEvent::MouseButtonRelease && m_dialog)
                    QTimer::singleShot(0, m_dialog, [dialog = m_dialog] {
                        if (dialog)
                            dialog->activateWindow();
                    });
                return false;
            }
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    bool belongsToDialog(const QObject* object) const
    {
        for (const QObject* up = object; up != nullptr; up = up->parent()) {
            if (up == m_dialog)
                return true;
        }
        return false;
    }

    QPointer<QWidget> m_blocked;
    QPointer<QWidget> m_canvas;
    QPointer<QDialog> m_dialog;
    QList<QPointer<QObject>> m_watched;
};

} // namespace

AlphaFromColorDialog::AlphaFromColorDialog(const editor::AlphaChoice& initial,
    editor::PreviewFunction<editor::AlphaChoice> preview, views::PreviewCanvas* canvas, QWidget* parent)
    : QDialog(parent)
    , m_preview(std::move(preview))
    , m_canvas(canvas)
    , m_color(initial.color.r, initial.color.g, initial.color.b)
    , m_swatch(new QLabel)
    , m_tolerance(new QSpinBox)
    , m_allFrames(new QCheckBox(QStringLiteral("All frames")))
{
    setWindowTitle(QStringLiteral("Set Alpha from Color"));

    m_swatch->setObjectName(QStringLiteral("Swatch"));
    m_swatch->setFixedSize(kSwatchSize);
    m_swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_swatch->setAutoFillBackground(true);
    auto* choose = new QPushButton(QStringLiteral("Choose..."));
    choose->setObjectName(QStringLiteral("Choose"));
    choose->setAutoDefault(false);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(m_swatch);
    colorRow->addWidget(choose);
    colorRow->addStretch();

    m_tolerance->setObjectName(QStringLiteral("Tolerance"));
    m_tolerance->setRange(0, imaging::kMaxTolerance);
    m_tolerance->setValue(initial.tolerance);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, imaging::kMaxTolerance);
    slider->setValue(initial.tolerance);
    auto* toleranceRow = new QHBoxLayout;
    toleranceRow->addWidget(slider, 1);
    toleranceRow->addWidget(m_tolerance);

    m_allFrames->setObjectName(QStringLiteral("AllFrames"));
    m_allFrames->setChecked(initial.allFrames);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Color:"), colorRow);
    form->addRow(QStringLiteral("Tolerance:"), toleranceRow);
    form->addRow(QString(), m_allFrames);
    auto* hint = new QLabel(QStringLiteral("Click the picture in the preview to pick its color."));
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(buttons);

    setColor(m_color);
    connect(choose, &QPushButton::clicked, this, &AlphaFromColorDialog::chooseColor);
    connect(slider, &QSlider::valueChanged, m_tolerance, &QSpinBox::setValue);
    connect(m_tolerance, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    connect(m_tolerance, &QSpinBox::valueChanged, this, &AlphaFromColorDialog::changed);
    connect(m_allFrames, &QCheckBox::toggled, this, &AlphaFromColorDialog::changed);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (m_canvas)
        connect(m_canvas.data(), &views::PreviewCanvas::pixelClicked, this,
            [this](const QPoint&, const QColor& color) { setColor(color); });
}

editor::AlphaChoice AlphaFromColorDialog::choice() const
{
    return { imaging::Rgb { static_cast<std::uint8_t>(m_color.red()),
                 static_cast<std::uint8_t>(m_color.green()), static_cast<std::uint8_t>(m_color.blue()) },
        m_tolerance->value(), m_allFrames->isChecked() };
}

void AlphaFromColorDialog::setColor(const QColor& color)
{
    m_color = color.toRgb();
    m_color.setAlpha(255);
    QPalette palette = m_swatch->palette();
    palette.setColor(QPalette::Window, m_color);
    m_swatch->setPalette(palette);
    m_swatch->setToolTip(m_color.name().toUpper());
    changed();
}

void AlphaFromColorDialog::chooseColor()
{
    const QColor chosen = QColorDialog::getColor(m_color, this, QStringLiteral("Color"));
    if (chosen.isValid())
        setColor(chosen);
}

void AlphaFromColorDialog::changed()
{
    if (m_preview)
        m_preview(choice());
}

std::optional<editor::AlphaChoice> AlphaFromColorDialog::run()
{
    QWidget* mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    const AllButCanvasBlocker blocker(mainWindow, m_canvas, this);
    setWindowModality(Qt::NonModal);
    changed();
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    // The canvas's clicks pick the colour now; no painting tool may take them too.
    if (m_canvas)
        m_canvas->setToolsPaused(true);
    show();
    loop.exec();
    if (m_canvas)
        m_canvas->setToolsPaused(false);
    if (result() != QDialog::Accepted)
        return std::nullopt;
    return choice();
}

} // namespace tessarine::app
