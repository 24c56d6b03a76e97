#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "Shelf/ShelfPicture.h"

class QPainter;

namespace tesselwick {

// One file's picture on the Shelf as a widget of its own: it loads each time
// it is shown and paints its picture over its whole rect. Views that paint
// pictures themselves (rotated or clipped) hold a ShelfPicture instead.
class ShelfThumbnail final : public QWidget {
public:
    ShelfThumbnail(std::string path, double pixels, const ShelfViewServices& services, QWidget* parent = nullptr);

    void load() { picture_.load(); }
    static bool isMedia(const std::string& path) { return ShelfPicture::isMedia(path); }
    static ThumbnailProvider::Size wantedSize(double pixels) { return ShelfPicture::wantedSize(pixels); }

    // Paints the picture into `frame`; the caller clips.
    void paint(QPainter& painter, const QRectF& frame) const { picture_.paint(painter, frame, palette()); }
    // Runs when the image arrives, after the widget's own update.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    const std::string& path() const { return picture_.path(); }
    double pixels() const { return picture_.pixels(); }
    bool hasImage() const { return picture_.hasImage(); }
    const PixelImagePointer& image() const { return picture_.image(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ShelfPicture picture_;
    std::function<void()> changed_;
};

}  // namespace tesselwick
