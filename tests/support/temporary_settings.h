// Settings in an INI file of their own, removed with the test, so that what a test remembers never reaches
// the user's settings or another test.
#pragma once

#include <QSettings>
#include <QTemporaryDir>

namespace tessarine::support {

class TemporarySettings {
public:
    TemporarySettings()
        : m_settings(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
    {
    }

    QSettings& settings() { return m_settings; }

private:
    QTemporaryDir m_dir;
    QSettings m_settings;
};

} // namespace tessarine::support
