// The embedded images (Qt resources) and the application icon.
#pragma once

#include <QIcon>

namespace tessarine::app::images {

inline constexpr char kNew[] = ":/images/new.png";
inline constexpr char kOpen[] = ":/images/open.png";
inline constexpr char kAdd[] = ":/images/add.png";
inline constexpr char kSave[] = ":/images/save.png";
inline constexpr char kSaveAs[] = ":/images/save_as.png";
inline constexpr char kDelete[] = ":/images/delete.png";
inline constexpr char kAbout[] = ":/images/about.png";
inline constexpr char kReadme[] = ":/images/readme.png"; // 16 x 15
inline constexpr char kLogo[] = ":/images/logo.png"; // 128 x 128

inline constexpr int kAppIconSizes[] = { 16, 24, 32, 48, 64, 80, 128, 256 };

// The logo tile at every size in kAppIconSizes, for every window's title bar and task bar button.
QIcon appIcon();

} // namespace tessarine::app::images
