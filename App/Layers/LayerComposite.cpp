#include "Layers/LayerComposite.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Foundation/Numeric.h"
#include "Layers/Layer.h"
#include "Layers/LayerLimits.h"
#include "Layers/LayerPainting.h"
#include "Layers/RenderCache.h"
#include "Layers/private/FrameTarget.h"
#include "Layers/private/PixelRows.h"
#include "Layers/private/PremultipliedPixel.h"
#include "Layers/private/SmoothReduction.h"
#include "Layers/private/StretchedPart.h"

namespace tesselwick {

namespace {

using PremultipliedPixel::byteMul;

// Part images made by this thread's painting, for a frame's count.
thread_local int partsMade = 0;

QImage flatten(const LayerState& s, QSize size, const QTransform& toImage, double opacity = 1) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(opacity);
    LayerPainting::paintShadow(painter, s, toImage, toImage);
    LayerPainting::paintBackground(painter, s, toImage, toImage);
    LayerPainting::paintImage(painter, s, s.contents, toImage, toImage);
    LayerPainting::paintBorder(painter, s, toImage);
    return image;
}

// A look at a scale.
std::uint64_t compositeKey(std::uint64_t key, double sx, double sy) {
    return mixKey(mixKey(mixKey(0x636f6d706f736974ULL, key), sx), sy);
}

}  // namespace

bool LayerComposite::paint(FrameTarget& target, const LayerState& s, const Rect& extent, Point origin,
                           std::uint64_t key, const QTransform& toDevice, bool large) {
    // Parts painted one by one each take the opacity where they overlap; a
    // composite would take it once. Translucent layers paint directly, so a
    // layer looks the same at every size.
    if (toDevice.type() > QTransform::TxScale) return false;
    return paint(target, target.state().opacity(), s, extent.standardized(), origin, key, toDevice.m11(), toDevice.m22(),
                 toDevice.dx(), toDevice.dy(), nullptr, large);
}

bool LayerComposite::paint(FrameTarget& target, double opacity, const LayerState& s, const Rect& extent, Point origin,
                           std::uint64_t key, double sx, double sy, double dx, double dy, Recent* recent,
                           bool large) {
    if (opacity < 1 || !(sx > 0 && sy > 0)) return false;
    const Size& reach = extent.size;
    int maxSide = large ? kMaxLargeSide : kMaxSide;
    if (!(reach.width * sx <= maxSide && reach.height * sy <= maxSide)) return false;  // NaN too
    // The bounds' origin sits on a whole pixel of the image, and the image on a
    // whole device pixel: at most half a pixel off, as scaled contents are.
    double left = std::ceil((origin.x - extent.origin.x) * sx), top = std::ceil((origin.y - extent.origin.y) * sy);
    QSize size(clampToInt(std::ceil(left + (extent.origin.x + reach.width - origin.x) * sx)),
               clampToInt(std::ceil(top + (extent.origin.y + reach.height - origin.y) * sy)));
    if (size.isEmpty()) return true;
    std::uint64_t id = compositeKey(key, sx, sy);
    const QImage* image = cached(id, recent);
    if (!image) {
        bool smallImage = size.width() <= kMaxSide && size.height() <= kMaxSide;
        if (!mayMake(id, size, !smallImage)) return false;
        image = keep(id, flatten(s, size, QTransform(sx, 0, 0, sy, left - origin.x * sx, top - origin.y * sy)));
        if (!image) return false;
    }
    copy(target, QPoint(clampToInt(std::round(origin.x * sx + dx) - left), clampToInt(std::round(origin.y * sy + dy) - top)),
         id, *image, recent);
    return true;
}

const QImage* LayerComposite::cached(std::uint64_t id, const Recent* recent) {
    RenderCache& cache = RenderCache::shared();
    if (recent && recent->id == id && recent->generation == cache.generation()) return recent->image;
    return cache.cachedImage(id);
}

bool LayerComposite::mayMake(std::uint64_t id, QSize size, bool onlyIfAskedBefore) {
    std::int64_t pixels = static_cast<std::int64_t>(size.width()) * size.height();
    if (made_ >= kFrameBudget || madePixels_ + pixels > kFramePixelBudget) return false;
    if (onlyIfAskedBefore && !RenderCache::shared().askedBefore(id)) return false;
    ++made_;
    madePixels_ += pixels;
    return true;
}

const QImage* LayerComposite::keep(std::uint64_t id, QImage image) {
    RenderCache& cache = RenderCache::shared();
    cache.insert(id, std::move(image));
    return cache.cachedImage(id);  // null when larger than the whole cache
}

void LayerComposite::copy(FrameTarget& target, QPoint at, std::uint64_t id, const QImage& image, Recent* recent) {
    if (recent) *recent = {id, RenderCache::shared().generation(), &image};
    // A pixel-for-pixel copy: smoothing left on by an earlier layer would send it down Qt's slow span path.
    target.painterAsIs().setRenderHint(QPainter::SmoothPixmapTransform, false);
    target.copy(at, image);
}

namespace {

// What a rasterized leaf's image depends on besides its size and opacity: the
// parts of its own painting (ownPaintKey without the bounds).
// The same image data: a kept look shares its contents' data, so a change to
// either gives it new data. Unlike cacheKey, reads no image data to tell.
bool sameImage(const QImage& a, const QImage& b) {
    return const_cast<QImage&>(a).data_ptr() == const_cast<QImage&>(b).data_ptr();
}

bool sameLook(const LayerState& a, const LayerState& b) {
    return sameImage(a.contents, b.contents) &&
           a.contentsGravity == b.contentsGravity && a.minificationFilter == b.minificationFilter &&
           a.masksToBounds == b.masksToBounds && a.backgroundColor == b.backgroundColor &&
           a.borderWidth == b.borderWidth && a.borderColor == b.borderColor && a.cornerRadius == b.cornerRadius &&
           a.maskedCorners == b.maskedCorners && a.cornerCurve == b.cornerCurve;
}

// The image a rasterized layer drew last frame. What each frame reads comes
// first, the image's pixels among it, so a blit need not reach its QImage.
struct RasterMemo {
    QSize size;
    double step = 0, sx = 0, sy = 0;
    const std::uint32_t* pixels = nullptr;  // the image's, while it holds them
    qsizetype stride = 0;                   // in pixels
    QImage image;
    LayerState look;  // bounds at the image's size
};

// Kept with the layer, and gone with it. It is used only while the look it
// was made from matches by value.
RasterMemo& memoOf(const Layer& layer) {
    std::shared_ptr<void>& kept = layer.rasterMemo();
    if (!kept) kept = std::make_shared<RasterMemo>();
    return *static_cast<RasterMemo*>(kept.get());
}

// What a look's rounded outline cuts: its bounds and corners.
LayerState outlineShape(const LayerState& look) {
    LayerState shape;
    shape.bounds = look.bounds;
    shape.cornerRadius = look.cornerRadius;
    shape.maskedCorners = look.maskedCorners;
    shape.cornerCurve = look.cornerCurve;
    shape.backgroundColor = LayerColor::rgb(0, 0, 0);
    return shape;
}

// The outline filled as painting clips to it (without antialiasing).
QImage paintMask(const LayerState& shape, QSize size, double sx, double sy) {
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.fillPath(QTransform(sx, 0, 0, sy, 0, 0).map(LayerPainting::outline(shape)), Qt::black);
    return mask;
}

constexpr std::uint64_t kMaskTag = 0x6d61736b00000000ULL;

// The rounded outline of a look as a mask, shared by looks of the same size and corners.
const QImage* outlineMask(const LayerState& look, QSize size, double sx, double sy) {
    RenderCache& cache = RenderCache::shared();
    LayerState shape = outlineShape(look);
    std::uint64_t id = compositeKey(shape.ownPaintKey() ^ kMaskTag, sx, sy);
    if (const QImage* found = cache.cachedImage(id)) return found;
    ++partsMade;
    cache.insert(id, paintMask(shape, size, sx, sy));
    return cache.cachedImage(id);
}

// A part painted by `paint` at its model size, kept under its look and scale
// whatever size it is stretched to; none where it is not stretched or `size`
// is smaller than its model.
template <typename Paint>
std::optional<StretchedPart> stretched(const LayerState& part, QSize size, double sx, double sy, std::uint64_t tag,
                                       Paint paint) {
    std::optional<QPoint> reach = StretchedPart::reach(part, sx, sy);
    if (!reach) return std::nullopt;
    QSize modelSize = StretchedPart::modelSize(*reach);
    if (size.width() < modelSize.width() || size.height() < modelSize.height()) return std::nullopt;
    LayerState model = part;
    model.bounds = Rect(0, 0, modelSize.width() / sx, modelSize.height() / sy);
    std::uint64_t id = compositeKey(model.ownPaintKey() ^ tag ^ 0x7374726574636800ULL, sx, sy);
    RenderCache& cache = RenderCache::shared();
    const QImage* found = cache.cachedImage(id);
    if (!found) {
        ++partsMade;
        cache.insert(id, paint(model, modelSize));
        found = cache.cachedImage(id);
        if (!found) return std::nullopt;
    }
    return StretchedPart(*found, *reach, size);
}

// The outline's mask at `size`: stretched from its model, or made at that size
// (then kept with the other sizes) where the size is too small to stretch to.
std::optional<StretchedPart> maskRows(const LayerState& look, QSize size, double sx, double sy) {
    LayerState shape = outlineShape(look);
    auto paint = [&](const LayerState& model, QSize modelSize) { return paintMask(model, modelSize, sx, sy); };
    if (auto rows = stretched(shape, size, sx, sy, kMaskTag, paint)) return rows;
    const QImage* mask = outlineMask(look, size, sx, sy);
    if (!mask) return std::nullopt;
    return StretchedPart(*mask, QPoint(0, 0), size);
}

// The picture copied pixel for pixel from its scaled contents, as a painter
// would draw it onto a clear image, then cut by `mask`: no painter, and the
// scaled copy is not kept, as the part itself is cached. Null where the
// contents are not drawn as a plain copy.
QImage cutPicture(const LayerState& whole, QSize size, double sx, double sy, const QImage* mask) {
    QTransform toImage(sx, 0, 0, sy, 0, 0);
    QRectF device = toImage.mapRect(LayerPainting::contentsRect(whole, QSizeF(whole.contents.size())));
    QSize pixels = pixelSize(device.width(), device.height(), 1);
    bool ownSize = std::fabs(device.width() - whole.contents.width()) < 1 &&
                   std::fabs(device.height() - whole.contents.height()) < 1;
    if (pixels.isEmpty() || (!ownSize && (pixels.width() > LayerPainting::kMaxScaledCopySide ||
                                          pixels.height() > LayerPainting::kMaxScaledCopySide)))
        return {};
    QImage scaled = ownSize ? whole.contents : RenderCache::shared().scaledOnce(whole.contents, pixels);
    if (scaled.format() != QImage::Format_ARGB32_Premultiplied) return {};
    if (mask && (mask->size() != size || mask->format() != QImage::Format_ARGB32_Premultiplied)) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    int left = clampToInt(std::round(device.x())), top = clampToInt(std::round(device.y()));
    int x0 = std::max(0, left), x1 = std::min(size.width(), left + scaled.width());
    int y0 = std::max(0, top), y1 = std::min(size.height(), top + scaled.height());
    for (int y = y0; y < y1; ++y) {
        auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        const auto* from = reinterpret_cast<const std::uint32_t*>(scaled.constScanLine(y - top)) - left;
        const auto* cut = mask ? reinterpret_cast<const std::uint32_t*>(mask->constScanLine(y)) : nullptr;
        for (int x = x0; x < x1; ++x) {
            std::uint32_t alpha = cut ? cut[x] >> 24 : 255;
            to[x] = alpha == 255 ? from[x] : alpha == 0 ? 0 : byteMul(from[x], alpha);
        }
    }
    return image;
}

// The picture clipped to a rounded outline: drawn whole, then cut by the
// outline's mask. A clip path costs more than the picture on small images.
QImage flattenPicture(const LayerState& picture, QSize size, double sx, double sy) {
    LayerState whole = picture;
    whole.masksToBounds = false;  // the image's edges are the bounds
    bool cut = picture.masksToBounds && LayerPainting::isRounded(picture);
    const QImage* mask = cut ? outlineMask(picture, size, sx, sy) : nullptr;
    if (cut && !mask) return flatten(picture, size, QTransform(sx, 0, 0, sy, 0, 0));
    if (QImage image = cutPicture(whole, size, sx, sy, mask); !image.isNull()) return image;
    QImage image = flatten(whole, size, QTransform(sx, 0, 0, sy, 0, 0));
    if (mask) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(QPoint(0, 0), *mask);
    }
    return image;
}

// One part of the look at opacity 1, shared by layers of the same look and size.
const QImage* rasterPart(const LayerState& part, QSize size, double sx, double sy, std::uint64_t tag) {
    RenderCache& cache = RenderCache::shared();
    std::uint64_t id = compositeKey(part.ownPaintKey() ^ tag, sx, sy);
    if (const QImage* found = cache.cachedImage(id)) return found;
    bool picture = !part.contents.isNull() && part.backgroundColor.isClear() && !(part.borderWidth > 0);
    ++partsMade;
    cache.insert(id, picture ? flattenPicture(part, size, sx, sy) : flatten(part, size, QTransform(sx, 0, 0, sy, 0, 0)));
    return cache.cachedImage(id);
}

// The picture scaled, cut by `mask` and laid over `onto` at `step` in one pass, the
// same pixels as its part cut apart and then blended: no part image is made or
// kept, as a spinning tile needs its picture at a new size nearly every time.
// False where the contents are not drawn as a plain copy or reduction.
bool overlayPicture(QImage& onto, const LayerState& whole, QSize size, double sx, double sy, StretchedPart* mask,
                    double step) {
    const QImage& contents = whole.contents;
    QTransform toImage(sx, 0, 0, sy, 0, 0);
    QRectF device = toImage.mapRect(LayerPainting::contentsRect(whole, QSizeF(contents.size())));
    QSize pixels = pixelSize(device.width(), device.height(), 1);
    bool ownSize = std::fabs(device.width() - contents.width()) < 1 && std::fabs(device.height() - contents.height()) < 1;
    if (pixels.isEmpty() || contents.format() != QImage::Format_ARGB32_Premultiplied) return false;
    if (mask && mask->size() != size) return false;
    if (onto.size() != size || onto.format() != QImage::Format_ARGB32_Premultiplied) return false;
    thread_local SmoothReduction reduction;  // kept for its tables' capacity
    QImage source = contents;  // at its own size, or the mip level the reduction starts from
    bool reduced = false;
    if (!ownSize) {
        if (pixels.width() > LayerPainting::kMaxScaledCopySide || pixels.height() > LayerPainting::kMaxScaledCopySide)
            return false;
        source = RenderCache::shared().mipLevel(contents, pixels);
        if (source.size() != pixels) {
            reduced = reduction.prepare(source, pixels);
            if (!reduced) source = RenderCache::shared().scaledOnce(contents, pixels);
        }
        if (source.format() != QImage::Format_ARGB32_Premultiplied) return false;
    }
    int whole256 = static_cast<int>(step * 256);
    if (whole256 <= 0) return true;
    std::uint32_t fade = whole256 >= 256 ? 255 : (whole256 * 255) >> 8;
    QSize drawn = reduced ? pixels : source.size();
    int left = clampToInt(std::round(device.x())), top = clampToInt(std::round(device.y()));
    int x0 = std::max(0, left), x1 = std::min(size.width(), left + drawn.width());
    int y0 = std::max(0, top), y1 = std::min(size.height(), top + drawn.height());
    if (x0 >= x1 || y0 >= y1) return true;
    thread_local std::vector<std::uint32_t> window;
    const int width = x1 - x0;
    window.resize(static_cast<std::size_t>(width) * (reduced ? y1 - y0 : 1));
    if (reduced) reduction.window(x0 - left, x1 - left, y0 - top, y1 - top, window.data(), width);
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = window.data() + (reduced ? static_cast<std::size_t>(y - y0) * width : 0);
        if (!reduced) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y - top)) + (x0 - left);
            std::copy(from, from + width, row);
        }
        if (mask) {
            const std::uint32_t* cut = mask->row(y) + x0;
            for (int x = 0; x < width; ++x) {
                std::uint32_t alpha = cut[x] >> 24;
                row[x] = alpha == 255 ? row[x] : alpha == 0 ? 0 : byteMul(row[x], alpha);
            }
        }
        PixelRows::sourceOverFaded(reinterpret_cast<std::uint32_t*>(onto.scanLine(y)) + x0, row, width, fade);
    }
    return true;
}

// The picture part laid over `image` without making it, where it would be cut from its scaled contents.
bool overlayPictureCut(QImage& image, const LayerState& picture, QSize size, double sx, double sy, double step) {
    bool cut = picture.masksToBounds && LayerPainting::isRounded(picture);
    std::optional<StretchedPart> mask = cut ? maskRows(picture, size, sx, sy) : std::nullopt;
    if (cut && !mask) return false;
    LayerState whole = picture;
    whole.masksToBounds = false;  // the image's edges are the bounds
    return overlayPicture(image, whole, size, sx, sy, mask ? &*mask : nullptr, step);
}

// A fill or border laid over `image` at `step` from its stretched model, the
// same pixels as its part at this size blended: a layer that changes size
// every frame makes no part for each size.
bool overlayStretched(QImage& image, const LayerState& part, QSize size, double sx, double sy, double step,
                      std::uint64_t tag) {
    auto paint = [&](const LayerState& model, QSize modelSize) {
        return flatten(model, modelSize, QTransform(sx, 0, 0, sy, 0, 0));
    };
    std::optional<StretchedPart> rows = stretched(part, size, sx, sy, tag, paint);
    if (!rows || image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied) return false;
    int whole = static_cast<int>(step * 256);
    if (whole <= 0) return true;
    std::uint32_t alpha = whole >= 256 ? 255 : (whole * 255) >> 8;
    for (int y = 0; y < size.height(); ++y)
        PixelRows::sourceOverFaded(reinterpret_cast<std::uint32_t*>(image.scanLine(y)), rows->row(y), size.width(),
                                   alpha);
    return true;
}

// Images of rasterized layers given up for another size, handed out again at
// their size: spinning tiles trade sizes every frame, and allocating each anew
// cost more than drawing it. Only images held nowhere else are kept, and
// each is cleared before it is drawn on.
class ImagePool {
public:
    QImage take(QSize size) {
        for (std::size_t i = 0; i < sizes_.size(); ++i)
            if (sizes_[i] == size) {
                QImage image = std::move(images_[i]);
                images_[i] = std::move(images_.back());
                sizes_[i] = sizes_.back();
                images_.pop_back();
                sizes_.pop_back();
                return image;
            }
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    void give(QImage image) {
        if (image.isNull() || !image.isDetached() || image.format() != QImage::Format_ARGB32_Premultiplied ||
            image.sizeInBytes() > kMaxImageBytes)
            return;
        if (images_.size() == kMaxImages) {
            images_[next_] = std::move(image);
            sizes_[next_] = images_[next_].size();
            next_ = (next_ + 1) % kMaxImages;
            return;
        }
        sizes_.push_back(image.size());
        images_.push_back(std::move(image));
    }

private:
    // Small tiles only: at most 8 MB kept.
    static constexpr std::size_t kMaxImages = 128;
    static constexpr qsizetype kMaxImageBytes = 64 * 1024;
    std::vector<QImage> images_;
    std::vector<QSize> sizes_;
    std::size_t next_ = 0;
};

ImagePool& imagePool() {
    static ImagePool pool;
    return pool;
}

// Background, contents and border, each faded by `step` where they overlap as
// painted directly, put together by plain blits of their shared images.
// `reuse`, when of the same size and held nowhere else, is drawn over rather than a new image allocated.
QImage composeRasterized(const LayerState& look, QSize size, double sx, double sy, double step, QImage reuse) {
    LayerState background = look, picture = look, border = look;
    background.contents = QImage();
    background.borderWidth = 0;
    picture.backgroundColor = LayerColor::clear();
    picture.borderWidth = 0;
    border.contents = QImage();
    border.backgroundColor = LayerColor::clear();
    QImage image = reuse.size() == size && reuse.format() == QImage::Format_ARGB32_Premultiplied
                       ? std::move(reuse)
                       : imagePool().take(size);
    imagePool().give(std::move(reuse));
    image.fill(Qt::transparent);
    int tag = 0;
    for (const LayerState* part : {&background, &picture, &border}) {
        ++tag;
        if (part->ownPaintParts() == 0) continue;
        if (part == &picture && overlayPictureCut(image, picture, size, sx, sy, step)) continue;
        if (part != &picture && overlayStretched(image, *part, size, sx, sy, step, 0x7261737465720000ULL + tag)) continue;
        const QImage* drawn = rasterPart(*part, size, sx, sy, 0x7261737465720000ULL + tag);
        if (!drawn) return {};  // larger than the whole cache
        // Blended by hand: a painter per image costs more than its few small blits.
        if (drawn->size() == size && drawn->format() == QImage::Format_ARGB32_Premultiplied) {
            LayerComposite::blendOver(image, *drawn, step);
        } else {
            QPainter painter(&image);
            painter.setOpacity(step);
            painter.drawImage(QPoint(0, 0), *drawn);
        }
    }
    return image;
}

}  // namespace

// The image is remembered for the layer and reused while its look, size and
// step hold; a new one is put together from parts shared by every layer of the
// same look (fills, borders and outlines stretched from one image each, the
// picture reduced from its contents). Those cost a few small blits, so only
// their pixels count against the frame's budget, and the first frame of a
// spinning ball or a ball transition makes the parts for all its frames.
bool LayerComposite::paintRasterized(FrameTarget& frame, const Layer& layer, const LayerState& s,
                                     const QTransform& toDevice, const QRect* pixelClip) {
    if (toDevice.type() > QTransform::TxScale || s.shadowOpacity > 0) return false;
    double sx = toDevice.m11(), sy = toDevice.m22();
    if (!(sx > 0 && sy > 0)) return false;
    QRectF target = toDevice.mapRect(QRectF(s.bounds.origin.x, s.bounds.origin.y, s.bounds.size.width,
                                            s.bounds.size.height));
    if (!(target.width() <= kMaxLargeSide && target.height() <= kMaxLargeSide)) return false;  // NaN too
    QSize size(std::max(1, clampToInt(std::round(target.width()))), std::max(1, clampToInt(std::round(target.height()))));
    // Each part takes the opacity where they overlap, as painted directly: the
    // opacity, in steps of 1/64, is painted into the image.
    double opacity = frame.state().opacity();
    double step = std::round(opacity * kOpacitySteps) / kOpacitySteps;
    if (!(step > 0)) return false;
    RasterMemo& memo = memoOf(layer);
    bool current = memo.pixels && memo.size == size && memo.step == step && memo.sx == sx &&
                   memo.sy == sy && sameLook(memo.look, s);
    if (!current) {
        std::int64_t area = static_cast<std::int64_t>(size.width()) * size.height();
        if (madePixels_ + area > kFramePixelBudget) return false;
        madePixels_ += area;
        // The look at the rounded size, wherever the layer sits.
        LayerState look = s;
        look.bounds = Rect(0, 0, size.width() / sx, size.height() / sy);
        memo.pixels = nullptr;  // its image is handed over
        QImage image = composeRasterized(look, size, sx, sy, step, std::move(memo.image));
        if (image.isNull()) return false;
        ++rasterized_;
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(image.constBits());
        qsizetype stride = image.bytesPerLine() / 4;
        memo.size = size;
        memo.step = step;
        memo.sx = sx;
        memo.sy = sy;
        memo.pixels = pixels;
        memo.stride = stride;
        memo.image = std::move(image);
        memo.look = std::move(look);
    }
    QPoint at(clampToInt(std::round(target.center().x() - size.width() / 2.0)),
              clampToInt(std::round(target.center().y() - size.height() / 2.0)));
    if (frame.blitPixels(at, memo.image, memo.pixels, memo.stride, size, pixelClip)) return true;
    QPainter& painter = frame.painter();
    if (opacity != 1) painter.setOpacity(1);
    // Centred on whole device pixels: a plain blit, at most half a pixel off, as composites are.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(at, memo.image);
    if (opacity != 1) painter.setOpacity(opacity);
    return true;
}

int LayerComposite::partsMadeOnThread() { return partsMade; }

int LayerComposite::made() const { return made_ + rasterized_ + partsMade - partsBefore_; }

void LayerComposite::prefetchRasterized(const Layer& layer) {
    const auto* memo = static_cast<const char*>(layer.rasterMemo().get());
    if (!memo) return;
    for (int line = 0; line < 8; ++line) __builtin_prefetch(memo + line * 64);
}

void LayerComposite::prefetchRasterizedPixels(const Layer& layer, bool held) {
    const auto* memo = static_cast<const RasterMemo*>(layer.rasterMemo().get());
    if (!memo || !memo->pixels) return;
    if (held) {  // the image is kept with the held blit, its pixels read later
        const void* data = const_cast<QImage&>(memo->image).data_ptr();
        __builtin_prefetch(data);
        __builtin_prefetch(static_cast<const char*>(data) + 64);
        return;
    }
    const auto* rows = reinterpret_cast<const char*>(memo->pixels);
    const qsizetype rowBytes = static_cast<qsizetype>(memo->size.width()) * 4, stride = memo->stride * 4;
    for (int y = 0; y < memo->size.height(); ++y) {
        for (qsizetype x = 0; x < rowBytes; x += 64) __builtin_prefetch(rows + y * stride + x);
        __builtin_prefetch(rows + y * stride + rowBytes - 1);
    }
}

bool LayerComposite::paintMany(FrameTarget& target, std::uint64_t id, QPoint at, QSize size, Recent* recent,
                               const std::function<bool(QPainter&)>& make) {
    if (size.isEmpty()) return false;
    const QImage* image = cached(id, recent);
    if (!image) {
        if (!mayMake(id, size, true)) return false;
        QImage made(size, QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::transparent);
        bool kept = false;
        {
            QPainter p(&made);
            kept = make(p);
        }
        if (!kept) {
            RenderCache::shared().forgetAsk(id);  // tried again a frame later, once what it draws from is cached
            return false;
        }
        image = keep(id, std::move(made));
        if (!image) return false;
    }
    copy(target, at, id, *image, recent);
    return true;
}

}  // namespace tesselwick

namespace tesselwick {

// As Qt's blend of premultiplied pixels: the opacity taken in 256ths, then as an
// alpha; a source pixel faded first, then laid over what is there.
void LayerComposite::blendOver(QImage& onto, const QImage& part, double opacity) {
    int whole = static_cast<int>(opacity * 256);
    if (whole <= 0) return;
    std::uint32_t alpha = whole >= 256 ? 255 : (whole * 255) >> 8;
    int width = std::min(onto.width(), part.width()), height = std::min(onto.height(), part.height());
    for (int y = 0; y < height; ++y)
        PixelRows::sourceOverFaded(reinterpret_cast<std::uint32_t*>(onto.scanLine(y)),
                                   reinterpret_cast<const std::uint32_t*>(part.constScanLine(y)), width, alpha);
}

}  // namespace tesselwick
