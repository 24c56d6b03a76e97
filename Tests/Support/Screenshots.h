#pragma once

#include <QDir>
#include <QImage>

#include "Support/ProgramPaths.h"

namespace tesselwick::testing {

// Saves `image` as <folder>/<name>.png for a reviewer; false when it can't. A
// relative folder is taken from the test program's own folder.
inline bool keepScreenshot(const QImage& image, const QString& folder, const QString& name) {
    const QString absolute = QDir::isRelativePath(folder)
        ? QString::fromStdString(besideThisProgram(folder.toStdString())) : folder;
    QDir().mkpath(absolute);
    return image.save(QDir(absolute).filePath(name + ".png"));
}

}  // namespace tesselwick::testing
