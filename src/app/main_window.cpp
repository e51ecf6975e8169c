// Main window construction, the pane rule and the command dispatch.
#include "app/main_window.h"

#include "app/about_window.h"
#include "app/app_info.h"
#include "app/hyper_link.h"
#include "app/images.h"
#include "app/launcher.h"
#include "app/paint_controls.h"
#include "app/scale_dialog.h"
#include "app/toolbar_slot.h"
#include "app/windows_preview.h"
#include "editor/editor.h"
#include "views/frame_strip.h"
#include "views/frame_strip_paint.h"
#include "views/look.h"
#include "views/paint_tools.h"
#include "views/pane_splitter.h"
#include "views/preview_canvas.h"
#include "views/zoom.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessarine::app {

namespace {

// A menu entry that is not a command.
enum class MenuExtra {
    Line, // a separator
    CompressLargeFrames, // File > Compress Large Frames, a setting rather than a command
    Undo, // Edit > Undo and Redo, steps through the history rather than commands
    Redo,
    WindowsPreview, // View > Windows Preview, opens a window rather than changing the frames
    ExportFrame, // File > Export Frame... and Export All Frames..., write PNG files rather than the icon
    ExportAllFrames,
};
using MenuItem = std::variant<Command, MenuExtra>;
constexpr MenuItem kLine = MenuExtra::Line;

// Where Compress Large Frames is remembered.
const QString kCompressKey = QStringLiteral("compressLargeFrames");

struct MenuSpec {
    const char* title;
    std::vector<MenuItem> items;
};

const MenuSpec kMenus[] = {
    { "&File",
        { Command::New, Command::Open, Command::AddFromFile, kLine, Command::Save, Command::SaveAs, kLine,
            MenuExtra::ExportFrame, MenuExtra::ExportAllFrames, kLine, MenuExtra::CompressLargeFrames, kLine,
            Command::End } },
    { "&Edit",
        { MenuExtra::Undo, MenuExtra::Redo, kLine, Command::Delete, kLine, Command::PasteFromFile,
            Command::SetAlphaFromColor } },
    { "&Transform", { Command::Shift, Command::Scale } },
    { "&View", { MenuExtra::WindowsPreview } },
    { "&Help", { Command::Readme, kLine, Command::Website, Command::About } },
};

enum class ToolItem { Button, Separator, ZoomSlot, LinkSlot };

struct ToolSpec {
    ToolItem item;
    Command command = Command::New; // buttons only
};

const ToolSpec kToolbar[] = {
    { ToolItem::Button, Command::New },
    { ToolItem::Button, Command::Open },
    { ToolItem::Button, Command::AddFromFile },
    { ToolItem::Separator },
    { ToolItem::Button, Command::Save },
    { ToolItem::Button, Command::SaveAs },
    { ToolItem::Separator },
    { ToolItem::Button, Command::Delete },
    { ToolItem::ZoomSlot },
    { ToolItem::Separator },
    { ToolItem::Button, Command::Readme },
    { ToolItem::Button, Command::About },
    { ToolItem::Separator },
    { ToolItem::LinkSlot },
};

constexpr QSize kToolbarHostSize { 570, 30 };
constexpr QPoint kToolRowPos { 0, 30 }; // the painting tools' row, under the toolbar
constexpr QPoint kSplitterPos { 5, 60 };
constexpr int kRowsHeight = 115; // menu bar, both tool bar rows and status bar, as fitPanes counts them
constexpr int kStatusWidths[] = { 100, 80, 80, 150 };

// A tooltip with the keys that do the same, as "Open (Ctrl+O)".
QString withShortcut(const QString& tip, const QKeySequence& keys)
{
    if (keys.isEmpty())
        return tip;
    return QStringLiteral("%1 (%2)").arg(tip, keys.toString(QKeySequence::NativeText));
}

// Where the window's place and the strip's width are remembered.
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kStripPaneKey = QStringLiteral("window/stripWidth");

// A status bar field: its width, or wider when its text needs more, while there is room; cut off when the
// window is narrower.
class StatusField : public QLabel {
public:
    StatusField(int width, QWidget* parent)
        : QLabel(parent)
        , m_baseWidth(width)
        , m_width(width)
    {
        setTextFormat(Qt::PlainText);
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setMaximumWidth(width);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return { m_width, QLabel::sizeHint().height() }; }
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

    void showText(const QString& text)
    {
        setText(text);
        const int needed = fontMetrics().horizontalAdvance(text) + 2 * frameWidth() + 2 * margin() + 4;
        const int width = std::max(m_baseWidth, needed);
        if (width == m_width)
            return;
        m_width = width;
        setMaximumWidth(width);
        updateGeometry();
    }

private:
    int m_baseWidth;
    int m_width;
};

} // namespace

// The one place that gives each command its texts, image, shortcut and handler.
const std::array<MainWindow::CommandEntry, kCommandCount> MainWindow::kCommandTable { {
    { Command::New, "&New                      \tCtrl+N", images::kNew, "New", "Ctrl+N", true,
        &MainWindow::newDocument },
    { Command::Open, "&Open\tCtrl+O", images::kOpen, "Open", "Ctrl+O", true, &MainWindow::open },
    { Command::AddFromFile, "A&dd from File...\tCtrl+Q", images::kAdd, "Add from File...", "Ctrl+Q", true,
        &MainWindow::addFromFile },
    { Command::Save, "&Save\tCtrl+S", images::kSave, "Save", "Ctrl+S", true, &MainWindow::save },
    { Command::SaveAs, "Save &As...\tCtrl+Shift+S", images::kSaveAs, "Save As...", "Ctrl+Shift+S", true,
        &MainWindow::saveAs },
    { Command::End, "&End\tAlt+F4", nullptr, nullptr, "Alt+F4", true, &MainWindow::endProgram },
    { Command::Delete, "&Delete", images::kDelete, "Delete", nullptr, true, &MainWindow::deleteFrame },
    { Command::PasteFromFile, "&Paste from File...\tCtrl+P", nullptr, nullptr, "Ctrl+P", true,
        &MainWindow::pasteFromFile },
    { Command::SetAlphaFromColor, "Set Alpha from &Color\tCtrl+Shift+T", nullptr, nullptr, "Ctrl+Shift+T",
        true, &MainWindow::setAlphaFromColor },
    { Command::Readme, "&Readme\tF1", images::kReadme, "Help", "F1", true, &MainWindow::readme },
    { Command::Website, "&Website", nullptr, nullptr, nullptr, true, nullptr }, // the links reach the website
    { Command::About, "&About", images::kAbout, "About", nullptr, true, &MainWindow::openAboutWindow },
    { Command::Shift, "&Shift               \tCtrl+Shift+O", nullptr, nullptr, "Ctrl+Shift+O", true,
        &MainWindow::shiftFrame },
    { Command::Scale, "S&cale\tCtrl+Shift+R", nullptr, nullptr, "Ctrl+Shift+R", true, &MainWindow::scale },
} };

MainWindow::MainWindow(
    editor::Editor& editor, const views::Look& look, Launcher& launcher, QSettings* settings, QWidget* parent)
    : QMainWindow(parent)
    , m_editor(editor)
    , m_look(look)
    , m_launcher(launcher)
    , m_settings(settings)
    , m_stripWidth(views::kInitialStripWidth)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QString::fromLatin1(kAppName));
    setAcceptDrops(true);

    buildActions();
    buildCompressAction();
    buildExportActions();
    buildMenus();
    buildStatusBar();

    // No layout: the children keep the positions and sizes given here, and the window can shrink past them.
    auto* client = new QWidget(this);
    setCentralWidget(client);
    buildToolbar(client);

    m_strip = new views::FrameStrip(m_editor.document(), m_look);
    m_strip->setObjectName(QStringLiteral("FrameStrip"));
    m_strip->setContextMenu(&m_frameContextMenu);
    m_preview = new views::PreviewCanvas(m_editor.document(), m_look);
    m_preview->setObjectName(QStringLiteral("PreviewCanvas"));
    m_splitter = new views::PaneSplitter(m_preview, m_strip, client);
    m_splitter->setObjectName(QStringLiteral("PaneSplitter"));
    m_splitter->move(kSplitterPos);
    buildPaintTools(client);
    setTabOrder(m_preview, m_strip); // Tab goes from the preview on to the strip

    connect(m_strip, &views::FrameStrip::rowChosen, this, [this](int row) {
        // The strip keeps its click look: only the rest of the window follows the new selection.
        m_stripClickPending = true;
        m_editor.selectFrame(row);
        m_stripClickPending = false;
    });
    connect(m_strip, &views::FrameStrip::deleteRequested, action(Command::Delete), &QAction::trigger);
    m_editor.setChangeListener([this](const editor::DocumentChange& change) { documentChanged(change); });
    rememberScaleChoices();
    connect(m_preview, &views::PreviewCanvas::zoomTextChanged, this, [this](const QString& text) {
        setStatusText(StatusText::Zoom, text);
        showZoom();
    });
    connect(m_splitter, &views::PaneSplitter::separatorDragged, this, [this](int position) {
        m_chosenStripPane = m_splitter->width() - views::PaneSplitter::kBarWidth - position;
    });
    connect(this, &MainWindow::programEnded, this, &MainWindow::saveLayout);
    buildZoomActions();

    // Outer size clamped to the screen, centred on it.
    QSize size = kStartSize;
    QRect area(QPoint(0, 0), size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
        size = size.boundedTo(area.size());
    }
    resize(size);
    move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    restoreLayout();
    fitPanes();
    showDocumentState();
}

void MainWindow::restoreLayout()
{
    if (m_settings == nullptr)
        return;
    const QByteArray geometry = m_settings->value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    bool ok = false;
    const int strip = m_settings->value(kStripPaneKey).toInt(&ok);
    if (ok && strip > 0)
        m_chosenStripPane = strip;
}

void MainWindow::saveLayout()
{
    if (m_settings == nullptr)
        return;
    m_settings->setValue(kGeometryKey, saveGeometry());
    if (m_chosenStripPane)
        m_settings->setValue(kStripPaneKey, *m_chosenStripPane);
}

void MainWindow::buildZoomActions()
{
    const struct {
        ZoomKey key;
        const char* name;
        QKeySequence keys;
    } entries[] = {
        { ZoomKey::In, "ZoomIn", QKeySequence::ZoomIn },
        { ZoomKey::Out, "ZoomOut", QKeySequence::ZoomOut },
        { ZoomKey::ActualSize, "ZoomActualSize", QKeySequence(QStringLiteral("Ctrl+0")) },
        { ZoomKey::Fit, "ZoomFit", QKeySequence(QStringLiteral("F")) },
    };
    for (const auto& entry : entries) {
        auto* zoom = new QAction(QString::fromLatin1(entry.name), this);
        zoom->setObjectName(QString::fromLatin1(entry.name));
        zoom->setShortcut(entry.keys);
        zoom->setShortcutContext(Qt::WindowShortcut);
        addAction(zoom);
        m_zoomActions[static_cast<std::size_t>(entry.key)] = zoom;
    }
    connect(zoomAction(ZoomKey::In), &QAction::triggered, this, [this] { m_preview->stepZoom(1); });
    connect(zoomAction(ZoomKey::Out), &QAction::triggered, this, [this] { m_preview->stepZoom(-1); });
    connect(zoomAction(ZoomKey::ActualSize), &QAction::triggered, this,
        [this] { applyZoomChoice(views::kDefaultZoomItem); });
    connect(zoomAction(ZoomKey::Fit), &QAction::triggered, this,
        [this] { applyZoomChoice(static_cast<int>(views::kZoomItems.size())); });
    m_zoomBox->setToolTip(
        QStringLiteral("Zoom (%1, %2, %3; Fit %4)")
            .arg(zoomAction(ZoomKey::In)->shortcut().toString(QKeySequence::NativeText),
                zoomAction(ZoomKey::Out)->shortcut().toString(QKeySequence::NativeText),
                zoomAction(ZoomKey::ActualSize)->shortcut().toString(QKeySequence::NativeText),
                zoomAction(ZoomKey::Fit)->shortcut().toString(QKeySequence::NativeText)));
}

MainWindow::~MainWindow()
{
    m_editor.setChangeListener({});
}

AboutWindow* MainWindow::aboutWindow() const
{
    return m_about && m_about->isVisible() ? m_about.get() : nullptr;
}

void MainWindow::buildActions()
{
    for (const CommandEntry& entry : kCommandTable) {
        auto* action = new QAction(QString::fromLatin1(entry.text), this);
        if (entry.image)
            action->setIcon(QIcon(QString::fromLatin1(entry.image)));
        // The text already carries the shortcut text after its tab, so the menu adds none of its own.
        if (entry.shortcut)
            action->setShortcut(
                QKeySequence(QString::fromLatin1(entry.shortcut), QKeySequence::PortableText));
        if (entry.toolTip)
            action->setToolTip(withShortcut(QString::fromLatin1(entry.toolTip), action->shortcut()));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(entry.enabled);
        if (const Handler handler = entry.handler)
            connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        addAction(action); // the shortcuts live as long as the window, active while it is
        m_actions[static_cast<std::size_t>(entry.command)] = action;
    }
    m_frameContextMenu.addAction(action(Command::Delete));

    m_undoAction = new QAction(QStringLiteral("&Undo\tCtrl+Z"), this);
    m_undoAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z"), QKeySequence::PortableText));
    m_redoAction = new QAction(QStringLiteral("&Redo\tCtrl+Y"), this);
    m_redoAction->setShortcuts({ QKeySequence(QStringLiteral("Ctrl+Y"), QKeySequence::PortableText),
        QKeySequence(QStringLiteral("Ctrl+Shift+Z"), QKeySequence::PortableText) });
    for (QAction* step : { m_undoAction, m_redoAction }) {
        step->setShortcutContext(Qt::WindowShortcut);
        step->setEnabled(false);
        addAction(step);
    }
    connect(m_undoAction, &QAction::triggered, this, [this] { m_editor.undo(); });
    connect(m_redoAction, &QAction::triggered, this, [this] { m_editor.redo(); });

    m_windowsPreviewAction = new QAction(QStringLiteral("&Windows Preview\tCtrl+Shift+W"), this);
    m_windowsPreviewAction->setShortcut(
        QKeySequence(QStringLiteral("Ctrl+Shift+W"), QKeySequence::PortableText));
    m_windowsPreviewAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_windowsPreviewAction);
    connect(m_windowsPreviewAction, &QAction::triggered, this, &MainWindow::openWindowsPreview);
}

void MainWindow::buildCompressAction()
{
    m_compressAction = new QAction(QStringLiteral("&Compress Large Frames"), this);
    m_compressAction->setCheckable(true);
    const bool on = m_settings != nullptr && m_settings->value(kCompressKey, false).toBool();
    m_compressAction->setChecked(on);
    m_editor.setCompressLargeFrames(on);
    connect(m_compressAction, &QAction::toggled, this, [this](bool checked) {
        m_editor.setCompressLargeFrames(checked);
        if (m_settings != nullptr)
            m_settings->setValue(kCompressKey, checked);
    });
}

void MainWindow::buildExportActions()
{
    // Reached by their mnemonics; no frame, nothing to export.
    m_exportFrameAction = new QAction(QStringLiteral("E&xport Frame..."), this);
    m_exportAllAction = new QAction(QStringLiteral("Export A&ll Frames..."), this);
    for (QAction* item : { m_exportFrameAction, m_exportAllAction }) {
        item->setEnabled(false);
        addAction(item);
    }
    connect(m_exportFrameAction, &QAction::triggered, this, [this] { m_editor.exportSelected(); });
    connect(m_exportAllAction, &QAction::triggered, this, [this] { m_editor.exportAll(); });
}

void MainWindow::buildMenus()
{
    // The action of an entry that is not a command; nullptr for a line.
    const auto extraAction = [this](MenuExtra extra) -> QAction* {
        switch (extra) {
        case MenuExtra::CompressLargeFrames:
            return m_compressAction;
        case MenuExtra::Undo:
            return m_undoAction;
        case MenuExtra::Redo:
            return m_redoAction;
        case MenuExtra::WindowsPreview:
            return m_windowsPreviewAction;
        case MenuExtra::ExportFrame:
            return m_exportFrameAction;
        case MenuExtra::ExportAllFrames:
            return m_exportAllAction;
        case MenuExtra::Line:
            break;
        }
        return nullptr;
    };
    for (const MenuSpec& spec : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(spec.title));
        for (const MenuItem& item : spec.items) {
            if (const Command* command = std::get_if<Command>(&item))
                menu->addAction(action(*command));
            else if (QAction* extra = extraAction(std::get<MenuExtra>(item)))
                menu->addAction(extra);
            else
                menu->addSeparator();
        }
    }
}

void MainWindow::buildToolbar(QWidget* client)
{
    // A fixed host, not a toolbar area of the window: it stays 570 x 30 and a narrow window cuts it off.
    auto* host = new QWidget(client);
    host->setObjectName(QStringLiteral("ToolbarHost"));
    host->setGeometry(QRect(QPoint(0, 0), kToolbarHostSize));
    m_toolBar = new QToolBar(host);
    m_toolBar->setObjectName(QStringLiteral("Toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setGeometry(host->rect());

    for (const ToolSpec& spec : kToolbar) {
        switch (spec.item) {
        case ToolItem::Button:
            m_toolBar->addAction(action(spec.command));
            break;
        case ToolItem::Separator:
            m_toolBar->addSeparator();
            break;
        case ToolItem::ZoomSlot: {
            m_zoomBox = new QComboBox;
            m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
            m_zoomBox->setEditable(false);
            for (const views::ZoomItem& item : views::kZoomItems)
                m_zoomBox->addItem(QString::fromLatin1(item.text));
            m_zoomBox->addItem(QString::fromLatin1(views::kFitItemText));
            m_zoomBox->setCurrentIndex(views::kDefaultZoomItem);
            m_zoomBox->resize(60, m_zoomBox->sizeHint().height());
            // Only the user's choice counts: activated is not sent when the program sets the item.
            connect(m_zoomBox, &QComboBox::activated, this, &MainWindow::applyZoomChoice);
            m_toolBar->addWidget(new ToolbarSlot(m_zoomBox, 0, 60));
            break;
        }
        case ToolItem::LinkSlot:
            m_makerLink = new HyperLink(QStringLiteral("Orvalen"), m_look.shadowColor, QColor(0, 0, 255));
            m_makerLink->setObjectName(QStringLiteral("MakerLink"));
            m_makerLink->resize(70, 15);
            connect(m_makerLink, &HyperLink::clicked, this, &MainWindow::openWebsite);
            m_toolBar->addWidget(new ToolbarSlot(m_makerLink, 0, 70));
            break;
        }
    }
}

void MainWindow::buildPaintTools(QWidget* client)
{
    m_tools = new views::PaintTools(m_settings, this);
    m_paint = new PaintControls(m_editor, *m_tools, this);
    // Before Help, which stays last.
    auto* menu = new QMenu(QStringLiteral("T&ools"), this);
    menu->setObjectName(QStringLiteral("ToolsMenu"));
    m_paint->fillMenu(menu);
    menuBar()->insertMenu(menuBar()->actions().constLast(), menu);
    auto* host = new QWidget(client);
    host->setObjectName(QStringLiteral("ToolRowHost"));
    host->setGeometry(QRect(kToolRowPos, kToolbarHostSize));
    m_paint->buildRow(host);
    m_paint->attach(m_preview, m_statusFields[static_cast<std::size_t>(StatusText::Pixel)]);
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    for (std::size_t i = 0; i < m_statusFields.size(); ++i) {
        auto* field = new StatusField(kStatusWidths[i], bar);
        field->setObjectName(QStringLiteral("StatusField%1").arg(i));
        bar->addWidget(field);
        m_statusFields[i] = field;
    }
    setStatusText(StatusText::FrameCount, QStringLiteral("Frames: 0"));
    setStatusText(StatusText::Zoom, views::zoomText(0.0f));
}

void MainWindow::setStatusText(StatusText field, const QString& text)
{
    static_cast<StatusField*>(m_statusFields[static_cast<std::size_t>(field)])->showText(text);
}

void MainWindow::fitPanes()
{
    // The window's height counts from the top of its menu bar, which kRowsHeight allows for.
    const int w = width();
    const int h = height();
    m_splitter->resize(std::max(w - 10, 0), std::max(h - kRowsHeight, 0));
    applyStripWidth();
}

void MainWindow::setStripWidth(int width)
{
    m_stripWidth = width;
    fitPanes();
}

void MainWindow::applyStripWidth()
{
    // The strip keeps the width the user gave it, never narrower than its thumbnails need.
    const int minimum = m_stripWidth - 14;
    const int strip = std::max(minimum, m_chosenStripPane.value_or(0));
    m_splitter->setFirstMinimum(0);
    m_splitter->setSecondMinimum(minimum);
    m_splitter->setSeparatorPosition(m_splitter->width() - views::PaneSplitter::kBarWidth - strip);
}

void MainWindow::applyZoomChoice(int index)
{
    if (index == static_cast<int>(views::kZoomItems.size())) {
        m_preview->fitFrame();
    } else if (index >= 0 && index < static_cast<int>(views::kZoomItems.size())) {
        m_preview->setZoomOffset(views::kZoomItems[static_cast<std::size_t>(index)].offset);
    } else {
        return;
    }
    setStatusText(StatusText::Zoom, views::zoomText(m_preview->zoomOffset()));
    showZoom();
}

void MainWindow::showZoom()
{
    const QSignalBlocker quiet(m_zoomBox);
    if (m_preview->isFitting()) {
        m_zoomBox->setCurrentIndex(static_cast<int>(views::kZoomItems.size()));
        return;
    }
    const float offset = m_preview->zoomOffset();
    const auto item = std::find_if(views::kZoomItems.begin(), views::kZoomItems.end(),
        [offset](const views::ZoomItem& zoom) { return zoom.offset == offset; });
    if (item != views::kZoomItems.end()) {
        m_zoomBox->setCurrentIndex(static_cast<int>(item - views::kZoomItems.begin()));
        return;
    }
    // A zoom no item names, as the wheel reaches: shown as the box's placeholder.
    m_zoomBox->setPlaceholderText(views::zoomText(offset));
    m_zoomBox->setCurrentIndex(-1);
}

void MainWindow::documentChanged(const editor::DocumentChange& change)
{
    if (change.strokePixels) {
        // Each mouse sample of a stroke: only the pixels' views follow, the rest when the stroke ends.
        m_preview->viewport()->update();
        if (const std::optional<int> row = m_editor.document().selectedIndex())
            m_strip->pictureRepainted(*row);
        return;
    }
    if (change.framesResized) {
        m_stripWidth = views::stripWidthFor(m_editor.document().frames());
        applyStripWidth();
    }
    if (change.loaded) {
        {
            const QSignalBlocker quiet(m_zoomBox);
            m_zoomBox->setCurrentIndex(views::kDefaultZoomItem);
        }
        m_preview->setZoomOffset(0.0f);
        setStatusText(StatusText::Zoom, views::zoomText(0.0f));
    }
    showDocumentState();
    m_preview->refresh();
    if (!m_stripClickPending) {
        m_strip->refresh(); // a repaint the strip did not cause shows no hover
        m_strip->showSelection(); // the program may have chosen a row out of sight
    }
    if (m_windowsPreview != nullptr)
        m_windowsPreview->showFrames(m_editor.document().frames());
}

void MainWindow::showDocumentState()
{
    const editor::Editor& editor = m_editor;
    setStatusText(StatusText::FrameCount, QStringLiteral("Frames: %1").arg(editor.document().count()));
    const QString path = QFile::decodeName(QByteArray::fromStdString(editor.currentFile()));
    const QString name = QFileInfo(path).fileName();
    setStatusText(StatusText::FileName, name);
    const QString app = QString::fromLatin1(kAppName);
    setWindowFilePath(path);
    // The program's name alone while nothing is open; the marker shows unsaved changes.
    if (!name.isEmpty())
        setWindowTitle(name + QStringLiteral("[*] - ") + app);
    else
        setWindowTitle(editor.document().empty() ? app : app + QStringLiteral("[*]"));
    setWindowModified(!editor.document().empty() && !editor.isSaved());
    // The items name the step they take back or do again.
    const auto stepText = [](const char* verb, std::string_view step, const char* keys) {
        QString text = QString::fromLatin1(verb);
        if (!step.empty())
            text += QLatin1Char(' ') + QString::fromUtf8(step.data(), static_cast<qsizetype>(step.size()));
        return text + QLatin1Char('\t') + QString::fromLatin1(keys);
    };
    m_undoAction->setText(stepText("&Undo", editor.undoName(), "Ctrl+Z"));
    m_redoAction->setText(stepText("&Redo", editor.redoName(), "Ctrl+Y"));
    m_undoAction->setEnabled(editor.canUndo());
    m_redoAction->setEnabled(editor.canRedo());
    m_exportFrameAction->setEnabled(!editor.document().empty());
    m_exportAllAction->setEnabled(!editor.document().empty());
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fitPanes();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The window never closes by itself: End decides whether the program ends.
    event->ignore();
    endProgram();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    if (paths.empty())
        return;
    event->acceptProposedAction();
    m_editor.addFiles(paths);
}

void MainWindow::openFiles(const QStringList& paths)
{
    std::vector<std::string> files;
    for (const QString& path : paths) // absolute, as the open dialog gives them
        files.push_back(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString());
    m_editor.openFiles(files);
}

void MainWindow::newDocument()
{
    m_editor.newDocument();
}

void MainWindow::open()
{
    m_editor.importImages(false);
}

void MainWindow::addFromFile()
{
    m_editor.importImages(true);
}

void MainWindow::save()
{
    m_editor.saveIcon(false);
}

void MainWindow::saveAs()
{
    m_editor.saveIcon(true);
}

void MainWindow::deleteFrame()
{
    m_editor.deleteSelected();
}

void MainWindow::pasteFromFile()
{
    m_editor.pasteFromFile();
}

void MainWindow::setAlphaFromColor()
{
    m_editor.setAlphaFromColor();
}

void MainWindow::shiftFrame()
{
    m_editor.shiftFrame();
}

void MainWindow::endProgram()
{
    if (m_editor.endProgram() == editor::EndDecision::Quit)
        Q_EMIT programEnded();
}

void MainWindow::scale()
{
    m_editor.scaleSelected();
}

void MainWindow::rememberScaleChoices()
{
    // The Scale dialog (for Scale and for SVGs opened) opens as it was last accepted, also in a later
    // session when there are settings.
    m_editor.setScaleMemory({
        [this] { return m_settings != nullptr ? loadScaleChoice(*m_settings) : m_scaleChoice; },
        [this](const editor::ScaleChoice& accepted) {
            m_scaleChoice = accepted;
            if (m_settings != nullptr)
                saveScaleChoice(*m_settings, accepted);
        },
    });
}

void MainWindow::readme()
{
    m_launcher.launchExternal(QStringLiteral("Readme.txt"));
}

void MainWindow::openWebsite()
{
    m_launcher.launchExternal(websiteAddress());
}

void MainWindow::openWindowsPreview()
{
    if (m_windowsPreview == nullptr) {
        m_windowsPreview = new WindowsPreview(m_settings, this);
        // Undo and Redo work from the preview too, so an edit can be tried and taken back while watching.
        m_windowsPreview->addActions({ m_undoAction, m_redoAction });
        connect(m_windowsPreview, &WindowsPreview::frameChosen, this,
            [this](int position) { m_editor.selectFrame(position); });
    }
    m_windowsPreview->showFrames(m_editor.document().frames());
    m_windowsPreview->show();
    m_windowsPreview->raise();
    m_windowsPreview->activateWindow();
}

void MainWindow::openAboutWindow()
{
    // Centred over the window active now; the old About window goes first, so there is never two.
    QPoint position(360, 238);
    if (const QWidget* active = QApplication::activeWindow()) {
        const QRect frame = active->frameGeometry();
        const QSize decoration = frame.size() - active->size(); // the About window's frame is alike
        const QSize outer = AboutWindow::kInnerSize + decoration;
        position = QPoint(std::max(frame.x() + (frame.width() - outer.width()) / 2, 0),
            std::max(frame.y() + (frame.height() - outer.height()) / 2, 0));
    }
    m_about.reset();
    m_about = std::make_unique<AboutWindow>(m_look.faceColor, m_launcher);
    m_about->move(position);
    m_about->show();
}

} // namespace tessarine::app
