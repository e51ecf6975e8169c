// Opening a document or a web address with the desktop's associated program.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace tessarine::app {

class Launcher {
public:
    virtual ~Launcher() = default;
    // name: a document name such as "Readme.txt", or a web address with its scheme. Does not wait for
    // the program that opens it and reports nothing when nothing can.
    virtual void launchExternal(const QString& name) = 0;
};

// Hands names to QDesktopServices; a document name becomes a file URL, never a shell command.
class DesktopLauncher final : public Launcher {
public:
    void launchExternal(const QString& name) override;
};

// The file a document name stands for: the one in workingDir when it exists there, else the first of
// installedDirs that holds it, else the name in workingDir all the same.
QString locateDocument(const QString& name, const QDir& workingDir, const QStringList& installedDirs);

// Where the files installed with the program live: its share folder, then its own folder.
QStringList installedDocumentDirs();

} // namespace tessarine::app
