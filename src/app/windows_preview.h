// The Windows Preview window: the review sheet of the current frames, live, with their problems beneath.
#pragma once

#include "check/review_sheet.h"
#include "frames/frame.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QListWidget;
class QScrollArea;
class QSettings;

namespace tessarine::app {

class SheetView;

class WindowsPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kStartSize { 900, 640 };

    // A top-level window over parent; its size is remembered in settings.
    WindowsPreview(QSettings& settings, QWidget* parent);
    ~WindowsPreview() override;

    // The one way the window hears of the document: it redraws the sheet and the problems for frames.
    void showFrames(const frames::FrameList& frames);

    // The sheet on the dark taskbar rather than the light one.
    bool darkGround() const;
    void setDarkGround(bool dark);

    // What is shown now.
    const check::ReviewSheet& sheet() const { return m_sheet; }
    QStringList problemLines() const;
    // The sheet's widget, whose pixels are the sheet's at 1:1.
    QWidget* sheetView() const;

Q_SIGNALS:
    // A place was clicked: the frame at position in the list is the one Windows draws there.
    void frameChosen(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();

    QSettings& m_settings;
    std::optional<imaging::Font> m_font;
    std::vector<frames::SharedPicture>
        m_pictures; // shared, so the switch can redraw between document changes
    check::ReviewSheet m_sheet;
    QCheckBox* m_darkSwitch = nullptr;
    QScrollArea* m_scroll = nullptr;
    SheetView* m_view = nullptr;
    QListWidget* m_problems = nullptr;
};

} // namespace tessarine::app
