// The main window: menus, toolbar, status bar, the two panes and the dispatch of every command.
#pragma once

#include "app/command.h"
#include "editor/scale_offer.h"

#include <QMainWindow>
#include <QMenu>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QSettings;
class QToolBar;

namespace tessarine::editor {
class Editor;
struct DocumentChange;
} // namespace tessarine::editor

namespace tessarine::views {
struct Look;
class PaintTools;
class FrameStrip;
class PaneSplitter;
class PreviewCanvas;
} // namespace tessarine::views

namespace tessarine::app {

class AboutWindow;
class HyperLink;
class Launcher;
class PaintControls;
class WindowsPreview;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window sized 573 x 370 (menu bar included) and centred on the screen, not yet shown. Settings
    // that last between runs are read from and written to settings; without it they last for this run.
    MainWindow(editor::Editor& editor, const views::Look& look, Launcher& launcher,
        QSettings* settings = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    static constexpr QSize kStartSize { 573, 370 };

    // The one action of a command, shared by its menu item, toolbar button, shortcut and context menu.
    QAction* action(Command command) const { return m_actions[static_cast<std::size_t>(command)]; }
    // File > Compress Large Frames: checked while saves store frames 256 wide and wider as PNG.
    QAction* compressLargeFramesAction() const { return m_compressAction; }
    // Undo and Redo, at the top of the Edit menu; enabled while there is something to undo or redo.
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }
    views::PreviewCanvas* previewCanvas() const { return m_preview; }
    // The painting tools and their menu, tool bar row and preview wiring.
    views::PaintTools* paintTools() const { return m_tools; }
    PaintControls* paintControls() const { return m_paint; }
    // The strip's right-click menu: the Delete command.
    QMenu* frameContextMenu() { return &m_frameContextMenu; }
    // The open About window, or nullptr.
    AboutWindow* aboutWindow() const;
    // View > Windows Preview, and its window once opened (else nullptr).
    QAction* windowsPreviewAction() const { return m_windowsPreviewAction; }
    // File > Export Frame... and Export All Frames...; enabled while there are frames.
    QAction* exportFrameAction() const { return m_exportFrameAction; }
    QAction* exportAllAction() const { return m_exportAllAction; }
    WindowsPreview* windowsPreview() const { return m_windowsPreview; }

    // Fits the splitter and its panes to the window: the strip as wide as the user dragged it, at least
    // the width reserved for it less 14, the preview the rest.
    void fitPanes();
    // The width reserved for the strip: set from the largest frame after each import, kept otherwise.
    int stripWidth() const { return m_stripWidth; }
    // The keys that zoom the preview: in, out, to 100 % and to fit.
    enum class ZoomKey { In, Out, ActualSize, Fit };
    QAction* zoomAction(ZoomKey key) const { return m_zoomActions[static_cast<std::size_t>(key)]; }
    void setStripWidth(int width);
    // Opens the files as Open would with them chosen: the files named on the command line.
    void openFiles(const QStringList& paths);

Q_SIGNALS:
    // End was confirmed; the program ends with exit code 0.
    void programEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    using Handler = void (MainWindow::*)();
    struct CommandEntry {
        Command command;
        const char* text; // label, then after a tab the shortcut text the menu shows
        const char* image; // resource path, or nullptr
        const char* toolTip; // the toolbar button's, or nullptr when it has none
        const char* shortcut; // portable key text, or nullptr
        bool enabled;
        Handler handler; // nullptr: the command does nothing
    };
    static const std::array<CommandEntry, kCommandCount> kCommandTable;

    void buildActions();
    void buildCompressAction();
    void buildExportActions();
    void buildMenus();
    void buildToolbar(QWidget* client);
    void buildStatusBar();
    void buildPaintTools(QWidget* client);
    void buildZoomActions();
    // Restores the window's place, size and strip width from the settings, and saves them at the end.
    void restoreLayout();
    void saveLayout();

    // What fitPanes does that an import also needs: the first pane's minimum and the separator.
    void applyStripWidth();
    void applyZoomChoice(int index);
    // The ZoomBox shows the zoom the preview uses: its item, "Fit" while fitting, or the zoom's text.
    void showZoom();
    // The one notification of the editor: every view and text follows the document.
    void documentChanged(const editor::DocumentChange& change);
    // The status bar's file name and count, the title, and the Undo and Redo items.
    void showDocumentState();
    // The status bar's fields, left to right.
    enum class StatusText { FileName, FrameCount, Zoom, Pixel };
    void setStatusText(StatusText field, const QString& text);

    void newDocument();
    void open();
    void addFromFile();
    void save();
    void saveAs();
    void endProgram();
    void deleteFrame();
    void pasteFromFile();
    void setAlphaFromColor();
    void shiftFrame();
    void scale();
    void rememberScaleChoices();
    void readme();
    void openAboutWindow();
    void openWebsite();
    void openWindowsPreview();

    editor::Editor& m_editor;
    const views::Look& m_look;
    Launcher& m_launcher;
    QSettings* m_settings;

    std::array<QAction*, kCommandCount> m_actions {};
    QAction* m_compressAction = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QAction* m_windowsPreviewAction = nullptr;
    QAction* m_exportFrameAction = nullptr;
    QAction* m_exportAllAction = nullptr;
    WindowsPreview* m_windowsPreview = nullptr; // a child window, made when first opened
    QMenu m_frameContextMenu;
    QToolBar* m_toolBar = nullptr;
    QComboBox* m_zoomBox = nullptr;
    HyperLink* m_makerLink = nullptr;
    std::array<QLabel*, 4> m_statusFields {};
    views::PreviewCanvas* m_preview = nullptr;
    views::FrameStrip* m_strip = nullptr;
    views::PaneSplitter* m_splitter = nullptr;
    views::PaintTools* m_tools = nullptr;
    PaintControls* m_paint = nullptr;
    std::array<QAction*, 4> m_zoomActions {};
    std::unique_ptr<AboutWindow> m_about;
    int m_stripWidth;
    std::optional<int> m_chosenStripPane; // the strip's width as the user dragged the divider
    bool m_stripClickPending = false; // the selection changes by a click in the strip
    std::optional<editor::ScaleChoice> m_scaleChoice; // the last accepted, for runs without settings
};

} // namespace tessarine::app
