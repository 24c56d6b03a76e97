#pragma once

#include <QImage>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/Date.h"
#include "Platform/Media/PixelImage.h"
#include "Shelf/ShelfViewServices.h"
#include "System/ThumbnailProvider.h"

class QPainter;
class QPalette;

namespace tesselwick {

// One file's picture as the Shelf paints it, without a widget of its own: a
// row's stack and a grid tile each paint theirs, and a list of rows makes a
// hundred or more of them at once. Its thumbnail fills the frame (media) or is
// fitted with a margin and a shadow (documents), else the file's icon shows.
class ShelfPicture final {
public:
    static constexpr double kDocumentPadding = 8;
    static constexpr double kIconPadding = 14;

    ShelfPicture(std::string path, double pixels, const ShelfViewServices& services);
    ShelfPicture(const ShelfPicture&) = delete;
    ShelfPicture& operator=(const ShelfPicture&) = delete;

    // Looks the thumbnail up in the cache (the wanted size, else a smaller
    // one) and asks for the wanted size when none is there.
    void load();
    // Whether the file is an image or a movie by its extension.
    static bool isMedia(const std::string& path);
    // The smallest thumbnail size of at least `pixels`, else the largest.
    static ThumbnailProvider::Size wantedSize(double pixels);

    // Paints the picture into `frame` over a faint fill of the palette's text colour; the caller clips.
    void paint(QPainter& painter, const QRectF& frame, const QPalette& palette) const;
    // Runs when the image arrives.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    const std::string& path() const { return path_; }
    double pixels() const { return pixels_; }
    bool hasImage() const { return image_ != nullptr; }
    const PixelImagePointer& image() const { return image_; }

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
    // Lets a late completion find out that the picture is gone.
    std::shared_ptr<ShelfPicture*> self_ = std::make_shared<ShelfPicture*>(this);
};

}  // namespace tesselwick
