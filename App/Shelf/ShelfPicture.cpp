/*
 * Turns a file path into a painted picture. load() builds a key from the path, the wanted size and
 * the board's modification date; the image then reaches setImage(), at once from the cache or
 * later from the provider's completion. setImage() stores it and runs the changed callback so that
 * the owner can repaint. paint() reads that state and picks one of three looks: cropped media, a
 * fitted document or the file's icon.
 */
#include "Shelf/ShelfPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "Model/AppModel.h"
#include "Model/BoardController.h"
#include "Platform/TypeIdentifiers.h"
#include "Shelf/ShelfLook.h"
#include "System/PixelImageQt.h"

namespace tesselwick {

namespace {

// The directory is cut off first, so a dot in a folder name cannot count: "a.b/readme" gives
// nothing, "a/b.tar.gz" gives "gz". A leading dot marks a hidden file, so ".profile" has no
// extension either.
std::string extensionOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

// The image scaled to fill (crop) or fit inside `box`, centred.
QRectF placed(QSizeF image, const QRectF& box, bool fill) {
    if (image.isEmpty() || box.isEmpty()) return box;
    // A 200 × 100 image in a 50 × 50 box: filling takes max(0.25, 0.5) and gives 100 × 50, which
    // overhangs the sides and needs a clip; fitting takes 0.25 and gives 50 × 25.
    const double scale = fill ? std::max(box.width() / image.width(), box.height() / image.height())
                              : std::min(box.width() / image.width(), box.height() / image.height());
    const QSizeF size = image * scale;
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

}  // namespace

ShelfPicture::ShelfPicture(std::string path, double pixels, const ShelfViewServices& services)
    : path_(std::move(path)), pixels_(pixels), services_(services), media_(isMedia(path_)) {}

bool ShelfPicture::isMedia(const std::string& path) {
    const std::string extension = extensionOf(path);
    if (extension.empty()) return false;
    const ContentType* type = TypeIdentifiers::forExtension(extension);
    return type && (type->conforms("public.image") || type->conforms("public.movie"));
}

ThumbnailProvider::Size ShelfPicture::wantedSize(double pixels) {
    for (ThumbnailProvider::Size size : ThumbnailProvider::kAllSizes) {
        // The first match is the smallest one only while kAllSizes runs in ascending order.
        if (static_cast<double>(size) >= pixels) return size;
    }
    return ThumbnailProvider::Size::large;
}

std::optional<Date> ShelfPicture::modified() const {
    AppModel* model = services_.model ? services_.model() : nullptr;
    const auto board = model ? model->current.get() : nullptr;
    if (!board) return std::nullopt;
    const auto& infos = board->infoByPath();
    auto found = infos.find(path_);
    // A file the board has no info for gets a key without a date, as does any file while no board
    // is open.
    if (found == infos.end() || !found->second) return std::nullopt;
    return found->second->modified;
}

void ShelfPicture::load() {
    if (!services_.thumbnails) return;
    const ThumbnailProvider::Key key{path_, wantedSize(pixels_), modified()};
    // The wanted size, else a smaller one already made: a smaller picture now
    // beats waiting for a sharper one.
    if (auto cached = services_.thumbnails->cachedImage(key)) {
        setImage(std::move(cached));
        return;
    }
    std::weak_ptr<ShelfPicture*> weak = self_;
    services_.thumbnails->request(key, nullptr, [weak](PixelImagePointer image) {
        auto self = weak.lock();
        // A null image is dropped: what was shown stays and the changed callback does not run.
        if (self && image) (*self)->setImage(std::move(image));
    });
}

void ShelfPicture::setImage(PixelImagePointer image) {
    image_ = std::move(image);
    shown_ = qImage(image_);
    if (changed_) changed_();
}

QImage ShelfPicture::icon() const {
    if (!services_.thumbnails) return {};
    return qImage(services_.thumbnails->icon(path_));
}

void ShelfPicture::paint(QPainter& painter, const QRectF& frame, const QPalette& palette) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(frame, ShelfLook::withAlpha(ShelfLook::primary(palette), 0.05));
    if (!shown_.isNull() && media_) {
        // Intersecting keeps the caller's own clip, such as a rounded shape; replacing it would
        // let the cropped overhang paint outside that shape.
        painter.setClipRect(frame, Qt::IntersectClip);
        painter.drawImage(placed(shown_.size(), frame, true), shown_);
    } else if (!shown_.isNull()) {
        const QRectF box = frame.adjusted(kDocumentPadding, kDocumentPadding, -kDocumentPadding, -kDocumentPadding);
        const QRectF target = placed(shown_.size(), box, false);
        QPainterPath outline;
        outline.addRect(target);
        ShelfLook::paintShadow(painter, outline, 0.12, 2, 0, 1);
        painter.drawImage(target, shown_);
    } else if (const QImage image = icon(); !image.isNull()) {
        const QRectF box = frame.adjusted(kIconPadding, kIconPadding, -kIconPadding, -kIconPadding);
        painter.drawImage(placed(image.size(), box, false), image);
    }
    painter.restore();
}

}  // namespace tesselwick
