// Message boxes and file dialogs. Qt's own file dialog is used everywhere so that the filters match
// regardless of letter case. The save dialog asks before replacing the name typed but adds no extension:
// the editor adds it, and asks itself when the name it makes is taken.
#include "app/qt_prompter.h"

#include "app/alpha_dialog.h"
#include "app/app_info.h"
#include "app/asset_set_dialog.h"
#include "app/scale_dialog.h"
#include "app/shift_dialog.h"
#include "app/storage_dialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <thread>
#include <vector>

namespace tessarine::app {

namespace {

// Answers the editor's questions with modal Qt windows. Most methods build a dialog on the stack,
// run it until the user closes it, and turn the outcome into the editor's own types, with an empty
// optional or list for a cancelled one. Texts arrive as UTF-8, while paths pass through QFile's
// encodeName and decodeName. The alpha and shift dialogs take a preview function and are first
// placed where they leave the canvas in view. whileLoading differs: it runs work in a second
// thread and waits for it here.
QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList nameFilters(std::span<const editor::FileFilter> filters)
{
    QStringList list;
    for (const editor::FileFilter& filter : filters)
        list << qtNameFilter(filter);
    return list;
}

// The edit dialogs must leave the picture in view: beside the main window where the screen has room (right,
// below, left, above), otherwise over the preview's lower left corner, away from the centred picture.
void placeBesidePreview(QDialog& dialog, const QWidget* canvas)
{
    // Without a canvas the dialog stays where Qt puts it.
    if (canvas == nullptr)
        return;
    // The dialog is not shown yet, so it has to be given its size before a place can be worked out
    // from it.
    dialog.adjustSize();
    const QWidget* window = canvas->window();
    const QRect outer = window->frameGeometry();
    const QSize size = dialog.frameGeometry().size().expandedTo(dialog.sizeHint());
    const QScreen* screen = window->screen();
    // Without a screen the rectangle is empty and contains nothing, so the fallback place is used.
    const QRect room = screen ? screen->availableGeometry() : QRect();
    constexpr int kGap = 8;
    const QPoint corner = canvas->mapToGlobal(QPoint(0, canvas->height()));
    // Tried in order, and the first that lies wholly in the screen's free area wins. With a window
    // from x = 600 to 1172, the first candidate starts at 1180; a dialog 300 wide ends at 1479 and
    // fits a screen 1920 wide if its height fits too.
    const QPoint candidates[] = {
        { outer.right() + kGap, outer.top() },
        { outer.left(), outer.bottom() + kGap },
        { outer.left() - kGap - size.width(), outer.top() },
        { outer.left(), outer.top() - kGap - size.height() },
    };
    // The fallback: 4 pixels in from the canvas's left and lower edges, kept when no candidate
    // fits.
    QPoint at(corner.x() + 4, corner.y() - size.height() - 4);
    for (const QPoint& candidate : candidates) {
        if (room.contains(QRect(candidate, size))) {
            at = candidate;
            break;
        }
    }
    dialog.move(at);
}

QFileDialog::Options dialogOptions()
{
    return QFileDialog::DontUseNativeDialog;
}

} // namespace

// Builds the "label (patterns)" form from which Qt reads the patterns. "Icons" with *.ico and
// *.cur becomes "Icons (*.ico *.cur)"; a label that already ends with exactly that list is
// returned unchanged, so the list is not shown twice.
QString qtNameFilter(const editor::FileFilter& filter)
{
    QStringList patterns;
    for (const std::string& pattern : filter.patterns)
        patterns << QString::fromStdString(pattern);
    const QString label = QString::fromStdString(filter.label);
    const QString suffix = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return label.endsWith(suffix) ? label : label + QLatin1Char(' ') + suffix;
}

editor::Answer QtPrompter::ask(std::string_view text, bool withCancel, editor::MessageIcon icon)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(
        boxIcon(icon), QString::fromLatin1(kAppName), toQString(text), buttons, QApplication::activeWindow());
    // Otherwise Qt guesses the format, and a file name that looks like markup would be rendered
    // instead of shown as typed.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.exec();
    // Closing the box presses its escape button: Cancel, or No when there is no Cancel.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return editor::Answer::Yes;
    case QMessageBox::No:
        return editor::Answer::No;
    // Takes Cancel and whatever else is neither Yes nor No, so an unclear outcome is never taken
    // as consent.
    default:
        return editor::Answer::Cancel;
    }
}

void QtPrompter::tell(std::string_view text, editor::MessageIcon icon, std::string_view detail)
{
    QMessageBox box(boxIcon(icon), QString::fromLatin1(kAppName), toQString(text), QMessageBox::Ok,
        QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // The reason and the path belong in view, not behind "Show Details...".
    if (!detail.empty())
        box.setInformativeText(toQString(detail));
    box.exec();
}

std::optional<editor::ScaleChoice> QtPrompter::chooseScaleSizes(const editor::ScaleOffer& offer)
{
    ScaleDialog dialog(offer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

QMessageBox::Icon QtPrompter::boxIcon(editor::MessageIcon icon)
{
    // There is no default case, so a compiler can warn when a new MessageIcon is not handled; None
    // falls through to NoIcon.
    switch (icon) {
    case editor::MessageIcon::Error:
        return QMessageBox::Critical;
    case editor::MessageIcon::Warning:
        return QMessageBox::Warning;
    case editor::MessageIcon::Information:
        return QMessageBox::Information;
    case editor::MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

std::vector<std::string> QtPrompter::chooseFilesToOpen(
    std::string_view title, std::span<const editor::FileFilter> filters)
{
    QFileDialog dialog(QApplication::activeWindow(), toQString(title));
    dialog.setOptions(dialogOptions());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Several files can be chosen at once; each must exist.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(nameFilters(filters));
    std::vector<std::string> paths;
    if (dialog.exec() == QDialog::Accepted) {
        const QStringList files = dialog.selectedFiles();
        // The paths become bytes in the system's file name encoding, the form in which suggested
        // names are also read back below.
        for (const QString& file : files)
            paths.push_back(QFile::encodeName(file).toStdString());
    }
    return paths;
}

std::optional<std::string> QtPrompter::chooseFileToSave(
    std::string_view title, std::span<const editor::FileFilter> filters, std::string_view suggested)
{
    QFileDialog dialog(QApplication::activeWindow(), toQString(title));
    dialog.setOptions(dialogOptions());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters(filters));
    if (!suggested.empty()) {
        // The suggestion is split into folder and name. A bare name gets the current directory as
        // its folder, since absolutePath resolves it there.
        const QFileInfo file(QFile::decodeName(QByteArray(suggested.data(), qsizetype(suggested.size()))));
        dialog.setDirectory(file.absolutePath());
        dialog.selectFile(file.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

std::optional<std::string> QtPrompter::chooseFolder(std::string_view title, std::string_view suggested)
{
    QFileDialog dialog(QApplication::activeWindow(), toQString(title));
    // Only folders are listed, and the Directory mode below makes a folder the result.
    dialog.setOptions(dialogOptions() | QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    if (!suggested.empty())
        dialog.setDirectory(QFile::decodeName(QByteArray(suggested.data(), qsizetype(suggested.size()))));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

// Returns the position of the clicked choice, counted from 0: the second of three gives 1. Cancel,
// or closing the box, gives nullopt.
std::optional<int> QtPrompter::choose(std::string_view text, std::span<const std::string_view> choices)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kAppName), toQString(text),
        QMessageBox::Cancel, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Kept in the order of choices, as the position in this list is the result. The Cancel button
    // is not in it, which is how the search below tells it apart.
    std::vector<QPushButton*> buttons;
    for (const std::string_view choice : choices)
        buttons.push_back(box.addButton(toQString(choice), QMessageBox::AcceptRole));
    // With no choices the box has only Cancel, and the result is nullopt.
    if (!buttons.empty())
        box.setDefaultButton(buttons.front());
    box.exec();
    const auto clicked = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    if (clicked == buttons.end())
        return std::nullopt;
    return static_cast<int>(clicked - buttons.begin());
}

std::optional<editor::AlphaChoice> QtPrompter::chooseAlphaFromColor(
    const editor::AlphaChoice& initial, const editor::PreviewFunction<editor::AlphaChoice>& preview)
{
    // The canvas is asked for at each call and may be null, which placeBesidePreview accepts.
    views::PreviewCanvas* canvas = m_canvas.canvas();
    AlphaFromColorDialog dialog(initial, preview, canvas, QApplication::activeWindow());
    placeBesidePreview(dialog, canvas);
    return dialog.run();
}

std::optional<frames::SetOptions> QtPrompter::chooseSetOptions(
    editor::AssetSetKind kind, const frames::SetOptions& initial)
{
    AssetSetDialog dialog(kind, initial, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

std::optional<editor::ShiftChoice> QtPrompter::chooseShift(
    int width, int height, const editor::PreviewFunction<editor::ShiftChoice>& preview)
{
    ShiftDialog dialog(width, height, preview, QApplication::activeWindow());
    // Placed before exec, so the dialog opens beside the picture instead of jumping there.
    placeBesidePreview(dialog, m_canvas.canvas());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

std::optional<frames::Storage> QtPrompter::chooseStorage(
    const frames::Storage& current, int width, int height)
{
    StorageDialog dialog(current, width, height, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

// Returns true when work ended without a cancel request, false when Cancel was pressed, even if
// work still ran to its end. An exception from work is thrown again here, in the caller's thread.
// work must not touch widgets, as it runs outside the GUI thread.
bool QtPrompter::whileLoading(std::string_view text, const std::function<void(std::stop_token)>& work)
{
    // The work runs in a thread of its own. A quick load is simply waited for; one that takes long enough
    // to notice gets a progress window with Cancel, while this thread keeps the windows painted.
    std::stop_source stop;
    // Written by the worker and read here only after join, so it needs no lock.
    std::exception_ptr failure;
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    // The lambda uses this function's locals by reference, so the thread must be joined before
    // they go out of scope.
    std::thread worker([&] {
        try {
            work(stop.get_token());
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is carried
            // over to the caller.
            failure = std::current_exception();
        }
        // Must come before the wake-up: if the loop below woke first, it could find the result not
        // ready and sleep again with no further event to wake it.
        finished.set_value();
        // The empty call is queued for the GUI thread just to give its event loop something to
        // process. After a quick load it does nothing when it runs later.
        QMetaObject::invokeMethod(
            qApp, [] {}, Qt::QueuedConnection); // wakes the loop below
    });
    // Blocks this thread for at most the delay, and no window is painted meanwhile; a load that
    // ends sooner shows no progress window.
    if (done.wait_for(std::chrono::milliseconds(kLoadingDialogDelayMs)) != std::future_status::ready) {
        // A range of 0 to 0 makes the bar a busy indicator, since the work reports no progress.
        QProgressDialog progress(
            toQString(text), QStringLiteral("Cancel"), 0, 0, QApplication::activeWindow());
        progress.setWindowTitle(QString::fromLatin1(kAppName));
        // The loop below handles events in the middle of a load; being modal keeps the user from
        // starting other commands in the other windows.
        progress.setWindowModality(Qt::ApplicationModal);
        // The delay has already passed, so Qt's own waiting time before showing the window is
        // turned off.
        progress.setMinimumDuration(0);
        progress.setAutoReset(false);
        // Cancel only makes a request: work has to look at its stop token and return by itself.
        QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] { stop.request_stop(); });
        progress.show();
        // Goes on after Cancel too, until the worker has finished. Between events it sleeps, so it
        // uses no processor time while waiting.
        while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Closing a progress dialog emits canceled: the finished load must not count as cancelled.
        QObject::disconnect(&progress, &QProgressDialog::canceled, nullptr, nullptr);
        progress.close();
    }
    // Needed on both paths: destroying a thread that is still joinable ends the program.
    worker.join();
    // A failure comes before a cancel: if work throws after Cancel was pressed, the caller gets
    // the exception and not false.
    if (failure)
        std::rethrow_exception(failure);
    return !stop.stop_requested();
}

} // namespace tessarine::app
