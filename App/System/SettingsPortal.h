#pragma once

#include <QString>

namespace tesselwick::SettingsPortal {

// Where the desktop's settings portal answers Read and sends SettingChanged.
inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

}  // namespace tesselwick::SettingsPortal
