// The command table, and the menus and toolbar laid out from it.
#include "app/command_set.h"

#include "app/images.h"
#include "app/toolbar_slot.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

#include <variant>
#include <vector>

namespace tessarine::app {

namespace {

struct CommandEntry {
    Command command;
    // The label, then after a tab the shortcut text the menu shows (it adds none of its own). The trailing
    // spaces of New and Shift belong to those labels: they keep the File and Transform menus as wide as
    // the program's users know them.
    const char* text;
    const char* image = nullptr; // resource path
    const char* toolTip = nullptr; // the toolbar button's
    const char* shortcut = nullptr; // portable key text
    const char* otherShortcut = nullptr; // a second key that does the same
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey; // the platform's keys, when given
    bool enabled = true;
    bool checkable = false;
    const char* name = nullptr; // the action's object name, for the actions no menu shows
};

// The one place that gives each command its texts, image and keys; row i is command i.
constexpr std::array<CommandEntry, kCommandCount> kCommandTable { {
    { .command = Command::New,
        .text = "&New                      \tCtrl+N",
        .image = images::kNew,
        .toolTip = "New",
        .shortcut = "Ctrl+N" },
    { .command = Command::Open,
        .text = "&Open\tCtrl+O",
        .image = images::kOpen,
        .toolTip = "Open",
        .shortcut = "Ctrl+O" },
    { .command = Command::AddFromFile,
        .text = "A&dd from File...\tCtrl+Q",
        .image = images::kAdd,
        .toolTip = "Add from File...",
        .shortcut = "Ctrl+Q" },
    { .command = Command::Save,
        .text = "&Save\tCtrl+S",
        .image = images::kSave,
        .toolTip = "Save",
        .shortcut = "Ctrl+S" },
    { .command = Command::SaveAs,
        .text = "Save &As...\tCtrl+Shift+S",
        .image = images::kSaveAs,
        .toolTip = "Save As...",
        .shortcut = "Ctrl+Shift+S" },
    { .command = Command::End, .text = "&End\tAlt+F4", .shortcut = "Alt+F4" },
    { .command = Command::Delete, .text = "&Delete", .image = images::kDelete, .toolTip = "Delete" },
    { .command = Command::PasteFromFile, .text = "&Paste from File...\tCtrl+P", .shortcut = "Ctrl+P" },
    { .command = Command::SetAlphaFromColor,
        .text = "Set Alpha from &Color\tCtrl+Shift+T",
        .shortcut = "Ctrl+Shift+T" },
    { .command = Command::Readme,
        .text = "&Readme\tF1",
        .image = images::kReadme,
        .toolTip = "Help",
        .shortcut = "F1" },
    { .command = Command::Website, .text = "&Website" },
    { .command = Command::About, .text = "&About", .image = images::kAbout, .toolTip = "About" },
    { .command = Command::Shift, .text = "&Shift               \tCtrl+Shift+O", .shortcut = "Ctrl+Shift+O" },
    { .command = Command::Scale, .text = "S&cale\tCtrl+Shift+R", .shortcut = "Ctrl+Shift+R" },
    // Enabled while there is a step to take back or do again.
    { .command = Command::Undo, .text = "&Undo\tCtrl+Z", .shortcut = "Ctrl+Z", .enabled = false },
    { .command = Command::Redo,
        .text = "&Redo\tCtrl+Y",
        .shortcut = "Ctrl+Y",
        .otherShortcut = "Ctrl+Shift+Z",
        .enabled = false },
    // Reached by their mnemonics; enabled while there are frames.
    { .command = Command::ExportFrame, .text = "E&xport Frame...", .enabled = false },
    { .command = Command::ExportAllFrames, .text = "Export A&ll Frames...", .enabled = false },
    { .command = Command::ExportIcns, .text = "&macOS Icon (.icns)...", .enabled = false },
    { .command = Command::ExportFaviconSet, .text = "&Favicon Set...", .enabled = false },
    { .command = Command::ExportStoreAssets, .text = "&Windows Store Assets...", .enabled = false },
    { .command = Command::CompressLargeFrames, .text = "&Compress Large Frames", .checkable = true },
    { .command = Command::WindowsPreview,
        .text = "&Windows Preview\tCtrl+Shift+W",
        .shortcut = "Ctrl+Shift+W" },
    // Many keyboards have no + of its own: Ctrl+= zooms in too.
    { .command = Command::ZoomIn,
        .text = "Zoom &In\tCtrl++",
        .otherShortcut = "Ctrl+=",
        .standardKey = QKeySequence::ZoomIn,
        .name = "ZoomIn" },
    { .command = Command::ZoomOut,
        .text = "Zoom &Out\tCtrl+-",
        .standardKey = QKeySequence::ZoomOut,
        .name = "ZoomOut" },
    { .command = Command::ZoomActualSize,
        .text = "&100%\tCtrl+0",
        .shortcut = "Ctrl+0",
        .name = "ZoomActualSize" },
    { .command = Command::ZoomFit, .text = "&Fit\tF", .shortcut = "F", .name = "ZoomFit" },
    { .command = Command::Storage, .text = "S&torage..." },
    { .command = Command::AddLegacyCopies, .text = "Add &Legacy Copies" },
} };

constexpr bool coversEveryCommand()
{
    for (std::size_t i = 0; i < kCommandTable.size(); ++i) {
        if (kCommandTable[i].command != static_cast<Command>(i) || kCommandTable[i].text == nullptr)
            return false;
    }
    return true;
}
static_assert(coversEveryCommand(), "every command needs its row in kCommandTable, in the enum's order");

struct Line { };
// A submenu of commands.
struct Submenu {
    const char* title;
    std::vector<Command> items;
};
using MenuItem = std::variant<Command, Line, Submenu>;
constexpr MenuItem kLine = Line {};

struct MenuSpec {
    const char* title;
    std::vector<MenuItem> items;
};

// The menus in the menu bar's order (the window inserts the Tools menu before Help).
const MenuSpec kMenus[] = {
    { "&File",
        { Command::New, Command::Open, Command::AddFromFile, kLine, Command::Save, Command::SaveAs, kLine,
            Command::ExportFrame, Command::ExportAllFrames,
            Submenu {
                "Ex&port", { Command::ExportIcns, Command::ExportFaviconSet, Command::ExportStoreAssets } },
            kLine, Command::CompressLargeFrames, kLine, Command::End } },
    { "&Edit",
        { Command::Undo, Command::Redo, kLine, Command::Delete, kLine, Command::PasteFromFile,
            Command::SetAlphaFromColor } },
    { "&Transform", { Command::Shift, Command::Scale } },
    { "F&rame", { Command::Storage, Command::AddLegacyCopies } },
    { "&View",
        { Command::ZoomIn, Command::ZoomOut, Command::ZoomActualSize, Command::ZoomFit, kLine,
            Command::WindowsPreview } },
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

constexpr int kZoomSlotWidth = 60;
constexpr int kLinkSlotWidth = 70;

QKeySequence portableKeys(const char* text)
{
    return QKeySequence(QString::fromLatin1(text), QKeySequence::PortableText);
}

// A tooltip with the keys that do the same, as "Open (Ctrl+O)".
QString withShortcut(const QString& tip, const QKeySequence& keys)
{
    if (keys.isEmpty())
        return tip;
    return QStringLiteral("%1 (%2)").arg(tip, keys.toString(QKeySequence::NativeText));
}

} // namespace

CommandSet::CommandSet(QWidget* window)
{
    for (const CommandEntry& entry : kCommandTable) {
        auto* action = new QAction(QString::fromLatin1(entry.text), window);
        if (entry.name)
            action->setObjectName(QString::fromLatin1(entry.name));
        if (entry.image)
            action->setIcon(QIcon(QString::fromLatin1(entry.image)));
        QList<QKeySequence> keys;
        if (entry.standardKey != QKeySequence::UnknownKey)
            keys << QKeySequence(entry.standardKey);
        if (entry.shortcut)
            keys << portableKeys(entry.shortcut);
        if (entry.otherShortcut)
            keys << portableKeys(entry.otherShortcut);
        action->setShortcuts(keys);
        if (entry.toolTip)
            action->setToolTip(withShortcut(QString::fromLatin1(entry.toolTip), action->shortcut()));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(entry.enabled);
        action->setCheckable(entry.checkable);
        window->addAction(action); // the shortcuts live as long as the window, active while it is
        m_actions[static_cast<std::size_t>(entry.command)] = action;
    }
    m_frameContextMenu.addAction(action(Command::Delete));
    m_frameContextMenu.addAction(action(Command::Storage));
}

void CommandSet::fillMenuBar(QMenuBar* bar) const
{
    for (const MenuSpec& spec : kMenus) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(spec.title));
        for (const MenuItem& item : spec.items) {
            if (const Command* command = std::get_if<Command>(&item))
                menu->addAction(action(*command));
            else if (const Submenu* submenu = std::get_if<Submenu>(&item)) {
                QMenu* sub = menu->addMenu(QString::fromLatin1(submenu->title));
                for (const Command inner : submenu->items)
                    sub->addAction(action(inner));
            } else
                menu->addSeparator();
        }
    }
}

void CommandSet::fillToolbar(QToolBar* toolBar, QWidget* zoomBox, QWidget* makerLink) const
{
    for (const ToolSpec& spec : kToolbar) {
        switch (spec.item) {
        case ToolItem::Button:
            toolBar->addAction(action(spec.command));
            break;
        case ToolItem::Separator:
            toolBar->addSeparator();
            break;
        case ToolItem::ZoomSlot:
            zoomBox->resize(kZoomSlotWidth, zoomBox->sizeHint().height());
            toolBar->addWidget(new ToolbarSlot(zoomBox, 0, kZoomSlotWidth));
            break;
        case ToolItem::LinkSlot:
            makerLink->resize(kLinkSlotWidth, 15);
            toolBar->addWidget(new ToolbarSlot(makerLink, 0, kLinkSlotWidth));
            break;
        }
    }
}

void CommandSet::showStepNames(std::string_view undo, std::string_view redo)
{
    const auto stepText = [](const char* verb, std::string_view step, const char* keys) {
        QString text = QString::fromLatin1(verb);
        if (!step.empty())
            text += QLatin1Char(' ') + QString::fromUtf8(step.data(), static_cast<qsizetype>(step.size()));
        return text + QLatin1Char('\t') + QString::fromLatin1(keys);
    };
    action(Command::Undo)->setText(stepText("&Undo", undo, "Ctrl+Z"));
    action(Command::Redo)->setText(stepText("&Redo", redo, "Ctrl+Y"));
}

} // namespace tessarine::app
