#pragma once

#include <QIcon>

namespace tesselwick::AppIconImage {

// The app's own icon: its installed scalable icon, else the application's window icon.
QIcon current();

}  // namespace tesselwick::AppIconImage
