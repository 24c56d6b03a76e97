#pragma once

#include <QDir>
#include <QImage>

namespace tesselwick::testing {

// Saves `image` as <folder>/<name>.png for a reviewer; false when it can't.
inline bool keepScreenshot(const QImage& image, const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    return image.save(QDir(folder).filePath(name + ".png"));
}

}  // namespace tesselwick::testing
