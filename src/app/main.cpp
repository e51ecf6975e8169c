// Tessarine: start-up. Reads the look once, builds the main window, opens the files it was given and
// runs until End.
#include "app/app_info.h"
#include "app/images.h"
#include "app/launcher.h"
#include "app/main_window.h"
#include "app/qt_prompter.h"
#include "editor/session.h"
#include "views/look.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tessarine::app::kAppName));
    QApplication::setApplicationVersion(QString::fromLatin1(tessarine::app::kAppVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessarine"));
    // --version and --help answer on stdout and end, so scripts can check an installed program.
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Composes Windows icon files from images."));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(
        QStringLiteral("files"), QStringLiteral("Images to open."), QStringLiteral("[FILE...]"));
    options.process(app);
    QApplication::setWindowIcon(tessarine::app::images::appIcon());
    // Only End ends the program, never the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);

    const tessarine::views::Look look = tessarine::views::Look::fromApplication();
    tessarine::app::PreviewCanvasLink canvas;
    tessarine::app::QtPrompter prompter(canvas);
    tessarine::editor::Session session(prompter);
    tessarine::app::DesktopLauncher launcher(prompter);
    QSettings settings(
        QString::fromLatin1(tessarine::app::kMakerName), QString::fromLatin1(tessarine::app::kAppName));
    tessarine::app::MainWindow window(session, look, launcher, settings);
    // The edit dialogs preview in this window's canvas.
    canvas.attach(window.previewCanvas());
    QObject::connect(
        &window, &tessarine::app::MainWindow::programEnded, &app, [] { QCoreApplication::exit(0); });
    window.show();
    // Files named on the command line (a file manager's "Open with") open once the window is up.
    const QStringList files = options.positionalArguments();
    if (!files.isEmpty())
        QTimer::singleShot(0, &window, [&window, files] { window.openFiles(files); });
    return QApplication::exec();
}
