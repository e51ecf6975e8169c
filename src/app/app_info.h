// The program's name, version and the maker's website.
#pragma once

#include "version.h"

#include <QString>

namespace tessarine::app {

inline constexpr char kAppName[] = "Tessarine";
inline constexpr char kMakerName[] = "Orvalen"; // also where the settings live
inline constexpr const char* kAppVersion = kVersion;

// The full address with its scheme, as the links open it.
QString websiteAddress();
// The host alone, as the About window shows it.
QString websiteShortForm();

} // namespace tessarine::app
