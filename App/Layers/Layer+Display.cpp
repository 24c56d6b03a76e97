#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Layers/FlatSublayers.h"
#include "Layers/Layer.h"
#include "Layers/LayerLimits.h"
#include "Layers/private/FrameTarget.h"

namespace tesselwick {

namespace {

// What working out a layer's extent and its flat items reads: all but the transforms.
void prefetch(const Layer* layer) {
    const char* bytes = reinterpret_cast<const char*>(layer);
    const char* end = reinterpret_cast<const char*>(&layer->modelState().transform);
    for (const char* line = bytes; line < end; line += 64) __builtin_prefetch(line);
}

}  // namespace

void Layer::setNeedsDisplay() {
    needsDisplay_ = true;
    noteChanged();
}

void Layer::displayIfNeeded() {
    if (!needsDisplay_ || !drawsItself()) return;
    needsDisplay_ = false;
    QSize size = pixelSize(state_.bounds.width(), state_.bounds.height(), state_.contentsScale);
    if (size.isEmpty() || !state_.isDrawable()) {
        backing_ = QImage();
        return;
    }
    backing_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    backing_.fill(Qt::transparent);
    QPainter painter(&backing_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size.width() / state_.bounds.width(), size.height() / state_.bounds.height());
    painter.translate(-state_.bounds.minX(), -state_.bounds.minY());
    draw(painter);
}

void Layer::draw(QPainter& painter) {
    FrameTarget target(painter);
    draw(target);
}

const FlatSublayers* Layer::flatSublayers() const {
    if (!flatKnown_ || (flat_ && flat_->hasChanges() && !flat_->refresh())) {
        flat_ = FlatSublayers::of(*this);
        flatKnown_ = true;
    }
    return flat_.get();
}

const Layer::OwnPaint& Layer::ownPaint() const {
    if (!ownPaintValid_) {
        // A valid looks key was worked out with the parts, and nothing but placing
        // changed since: the parts hold, and the look's fields are not read again.
        if (!looksKeyValid_) {
            looksKey_ = state_.looksKey();
            looksKeyValid_ = true;
            ownPaint_.parts = state_.ownPaintParts();
        }
        ownPaint_.extent = state_.ownPaintExtent().standardized();
        ownPaint_.key = LayerState::ownPaintKey(looksKey_, state_.bounds);
        ownPaintValid_ = true;
    }
    return ownPaint_;
}

std::optional<Rect> Layer::paintExtent() const {
    if (extentValid_) return extent_;
    extentValid_ = true;
    extent_.reset();
    // modelDrawable_ is kept equal to state_.isDrawable(): the transforms are
    // not read again for each of a spinning ball's tiles.
    if (!animations_.empty() || !modelDrawable_) {
        extentValid_ = animations_.empty();  // an animated extent is never cached
        return std::nullopt;
    }
    Rect r = state_.ownPaintExtent();
    if (!state_.masksToBounds) {
        bool plainSublayers = identitySublayerTransform_;
        std::optional<Transform3D> inner;
        std::optional<QTransform> innerPlane;
        if (!plainSublayers) {
            inner = state_.sublayerMatrix();
            innerPlane = inner->flattened();
        }
        // A spinning ball's tiles lie scattered in memory, and each is read anew
        // every frame: fetched a few ahead.
        constexpr size_t kAhead = 3;
        bool ahead = sublayers_.size() > 2 * kAhead;
        for (size_t i = 0; i < sublayers_.size(); ++i) {
            if (ahead && i + kAhead < sublayers_.size()) prefetch(sublayers_[i + kAhead].get());
            const Layer::Ref& sublayer = sublayers_[i];
            auto sub = sublayer->paintExtent();
            if (!sub) return std::nullopt;
            const LayerState& s = sublayer->state_;
            if (plainSublayers && sublayer->identityTransform_) {
                // A plain move, in the very steps QTransform's translation maps a rectangle in.
                Point offset = s.planeOffset();
                Rect moved(sub->minX(), sub->minY(), sub->width(), sub->height());
                if (offset.x != 0 || offset.y != 0)
                    moved.origin = {moved.origin.x + offset.x, moved.origin.y + offset.y};
                r = r.united(moved);
                continue;
            }
            QTransform map = plainSublayers                 ? s.toSuperlayerPlane(sublayer->identityTransform_)
                             : sublayer->identityTransform_ ? s.toSuperlayerPlane(true) * *innerPlane
                                                            : s.toSuperlayer().concat(*inner).flattened();
            if (!map.isAffine()) return std::nullopt;  // perspective can throw it anywhere
            QRectF mapped = map.mapRect(QRectF(sub->minX(), sub->minY(), sub->width(), sub->height()));
            r = r.united({mapped.x(), mapped.y(), mapped.width(), mapped.height()});
        }
    }
    extent_ = r;
    return extent_;
}

}  // namespace tesselwick
