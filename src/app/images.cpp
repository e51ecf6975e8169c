// The application icon from its embedded sizes.
#include "app/images.h"

namespace tessarine::app::images {

QIcon appIcon()
{
    QIcon icon;
    for (const int size : kAppIconSizes)
        icon.addFile(QStringLiteral(":/icons/tessarine-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace tessarine::app::images
