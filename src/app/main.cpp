// Tessarine: start-up. Reads the look once, builds the main window, opens the files it was given and
// runs until End.
#include "app/app_info.h"
#include "app/images.h"
#include "app/launcher.h"
#include "app/main_window.h"
#include "app/qt_prompter.h"
#include "editor/editor.h"
#include "views/look.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tessarine::app::kAppName));
    QApplication::setApplicationVersion(QString::fromLatin1(tessarine::app::kAppVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessarine"));
    QApplication::setWindowIcon(tessarine::app::images::appIcon());
    // Only End ends the program, never the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);

    const tessarine::views::Look look = tessarine::views::Look::fromApplication();
    tessarine::app::QtPrompter prompter;
    tessarine::editor::Editor editor(prompter);
    tessarine::app::DesktopLauncher launcher;
    QSettings settings(
        QString::fromLatin1(tessarine::app::kMakerName), QString::fromLatin1(tessarine::app::kAppName));
    tessarine::app::MainWindow window(editor, look, launcher, &settings);
    prompter.setPreview(window.previewCanvas(), [&window] { window.repaintViews(); });
    QObject::connect(
        &window, &tessarine::app::MainWindow::programEnded, &app, [] { QCoreApplication::exit(0); });
    window.show();
    // Files named on the command line (a file manager's "Open with") open once the window is up.
    QStringList files = QCoreApplication::arguments();
    files.removeFirst();
    if (!files.isEmpty())
        QTimer::singleShot(0, &window, [&window, files] { window.openFiles(files); });
    return QApplication::exec();
}
