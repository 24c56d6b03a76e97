#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/Date.h"
#include "Platform/Media/PixelImage.h"
#include "Shelf/ShelfViewServices.h"
#include "System/ThumbnailProvider.h"

class QPainter;

namespace tesselwick {

// One file's picture on the Shelf: its thumbnail filling the frame (media) or
// fitted with a margin and a shadow (documents), else the file's icon. Loads
// each time it is shown; owners that paint it themselves (rotated or clipped)
// keep it hidden, call load() when they show and paint() into their frame.
class ShelfThumbnail final : public QWidget {
public:
    static constexpr double kDocumentPadding = 8;
    static constexpr double kIconPadding = 14;

    ShelfThumbnail(std::string path, double pixels, const ShelfViewServices& services, QWidget* parent = nullptr);

    // Looks the thumbnail up in the cache (the wanted size, else a smaller
    // one) and asks for the wanted size when none is there.
    void load();
    // Whether the file is an image or a movie by its extension.
    static bool isMedia(const std::string& path);
    // The smallest thumbnail size of at least `pixels`, else the largest.
    static ThumbnailProvider::Size wantedSize(double pixels);

    // Paints the picture into `frame`; the caller clips.
    void paint(QPainter& painter, const QRectF& frame) const;
    // Runs when the image arrives, for owners that paint it.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    const std::string& path() const { return path_; }
    double pixels() const { return pixels_; }
    bool hasImage() const { return image_ != nullptr; }
    const PixelImagePointer& image() const { return image_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Date> modified() const;
    void setImage(PixelImagePointer image);
    QImage icon() const;

    std::string path_;
    double pixels_;
    ShelfViewServices services_;
    PixelImagePointer image_;
    QImage shown_;
    bool media_;
    std::function<void()> changed_;
    // Lets a late completion find out that the view is gone.
    std::shared_ptr<ShelfThumbnail*> self_ = std::make_shared<ShelfThumbnail*>(this);
};

}  // namespace tesselwick
