// The website address comes from the build (TESSARINE_WEBSITE).
#include "app/app_info.h"

#include <QUrl>

namespace tessarine::app {

QString websiteAddress()
{
    return QStringLiteral(TESSARINE_WEBSITE);
}

QString websiteShortForm()
{
    return QUrl(websiteAddress()).host();
}

} // namespace tessarine::app
