#include <algorithm>
#include <cmath>

#include "Canvas/CanvasView.h"
#include "Canvas/QuietTransaction.h"
#include "Layout/CardSizing.h"

namespace tesselwick {

namespace {

// Beyond this many, the layers of moved items cost more to paint every frame
// than drawing their places again costs.
constexpr std::size_t kMostMovingLayers = 100;
// Beyond this many, the items a drag carries are drawn once as one piece
// rather than as a layer each.
constexpr std::size_t kMostCarriedLayers = 16;

}  // namespace

OverviewRenderer::Element CanvasView::overviewElement(const BoardController& board, const UUID& id,
                                                     const CanvasItem& item) const {
    const auto& highlight = board.highlight();
    OverviewRenderer::Element element;
    element.frame = item.frame;
    switch (item.kind) {
        case ItemKind::file: {
            std::optional<FileInfo> info = board.info(item);
            if (item.path)
                element.image = services_.thumbnails->exactCachedImage(
                    {*item.path, ThumbnailProvider::Size::small, info ? info->modified : std::nullopt});
            element.color = palette_.category(info ? info->category : FileCategory::other);
            element.isMedia = CardSizing::isMedia(info ? std::optional(info->category) : std::nullopt);
            if (highlight && !highlight->count(id)) {
                element.color = palette_.cardBorder;
                element.image = nullptr;
            }
            break;
        }
        case ItemKind::note: {
            RGBColor rgb = canvasColorRGB(item.color.value_or(CanvasColor::yellow));
            double k = palette_.isDark ? 0.82 : 1;
            element.color = QColor::fromRgbF(rgb.red * k, rgb.green * k, rgb.blue * k);
            element.isNote = true;
            break;
        }
        case ItemKind::label:
            element.color = palette_.cardBorder;
            element.isNote = true;
            break;
        case ItemKind::region:
        case ItemKind::connector:
            break;  // not in the bitmap
    }
    return element;
}

void CanvasView::renderOverview() {
    auto board = controller_.lock();
    if (!board) return;
    const BoardDocument& document = board->document();
    OverviewRepaints& repaints = overview_.repaints();
    // While the drag goes on, its piece keeps drawing what it carries.
    const bool pieceCarries = repaints.piece() && !repaints.piece()->until && document.isInGesture();
    OverviewRenderer::Snapshot snapshot;
    auto frames = std::make_shared<OverviewGestureItems::Frames>();
    std::optional<Rect> bounds;
    for (const auto& [id, item] : document.items()) {
        if (!traits(item.kind).inOverviewBitmap || document.isHidden(id)) continue;
        // A frame that is not finite would make the union NaN.
        if (!item.frame.isFinite()) continue;
        bounds = bounds ? bounds->united(item.frame) : item.frame;
        if (pieceCarries && repaints.inPiece(id)) continue;
        snapshot.items.push_back(overviewElement(*board, id, item));
        frames->emplace_back(id, item.frame);
    }
    if (!bounds) {
        overview_.clear();
        QuietTransaction quiet;
        overviewLayer_->setHoles({});
        overviewLayer_->setPatches({});
        overviewLayer_->setBitmap(QImage());
        pieceLayer_->setHidden(true);
        pieceLayer_->setContents(QImage());
        return;
    }
    snapshot.bounds = bounds->insetBy(-4, -4);
    snapshot.cardColor = palette_.card;
    double scale = camera().zoom * backingScale();
    double k = 0;
    OverviewRenderer::bitmapSize(snapshot.bounds, std::max(scale, 0.02), &k);
    // The result arrives through a task that checks the view still exists.
    struct Result {
        QImage image;
        Rect frame;
        std::uint64_t token = 0;
    };
    auto result = std::make_shared<Result>();
    auto show = onView([result, frames, k](CanvasView& view) {
        bool forgot = view.overview_.shown(frames, result->token, result->frame, k, result->image.size());
        {
            QuietTransaction quiet;
            view.overviewLayer_->setBitmap(result->image);
            view.overviewLayer_->setFrame(result->frame);
        }
        view.applyOverviewRepaints();
        if (forgot) view.updateVisible();  // the bitmap shows them now: their layers go
    });
    result->token = overview_.render(std::move(snapshot), scale, [result, show](QImage image, Rect frame) {
        result->image = std::move(image);
        result->frame = frame;
        show();
    });
    if (!pieceCarries) repaints.endPiece(result->token);
}

// The items the pointer carries are drawn by a layer each while few, or as
// one piece; whatever else the step moved, as the grids making room, is drawn
// again in the bitmap's areas it touched.
bool CanvasView::overviewLiveStep(const std::vector<UUID>& changed) {
    auto board = controller_.lock();
    if (!board || !overview_.isOn() || !board->document().isInGesture()) return false;
    const BoardDocument& document = board->document();
    OverviewRepaints& repaints = overview_.repaints();
    const IDSet ids(changed.begin(), changed.end());
    IDSet others = ids;
    IDSet carried;
    std::vector<Rect> dirty;
    if (repaints.piece()) {
        if (repaints.pieceCarries(ids, document)) {
            std::erase_if(others, [&repaints](const UUID& id) { return repaints.inPiece(id); });
        } else {
            // Some went their own way, as a drop into a grid sends them: each is drawn where it is.
            for (const auto& [id, frame] : repaints.piece()->frames) others.insert(id);
            repaints.dropPiece();
        }
    } else {
        carried = carriedItems(document, ids);
        if (carried.size() > kMostCarriedLayers) {
            if (!makePiece(*board, carried, dirty)) return false;
            carried.clear();
        }
        std::erase_if(carried, [&ids](const UUID& id) { return !ids.count(id); });
        std::erase_if(others, [&](const UUID& id) { return carried.count(id) > 0 || repaints.inPiece(id); });
    }
    OverviewGestureItems& moving = overview_.movingItems();
    if (moving.add(carried, overview_.generation(), document, kMostMovingLayers)) {
        // Layers draw them now: no patch may draw them too.
        for (const UUID& id : carried)
            if (auto patched = repaints.patchedFrame(id)) dirty.push_back(*patched);
    } else {
        others.insert(carried.begin(), carried.end());
    }
    std::erase_if(others, [&moving](const UUID& id) { return moving.contains(id); });
    // Past the bitmap's edge only layers can draw them, while few.
    IDSet outside;
    collectDirty(document, others, dirty, outside);
    if (!outside.empty() && !moving.add(outside, overview_.generation(), document, kMostMovingLayers)) return false;
    if (!dirty.empty()) drawPatches(*board, std::move(dirty));
    applyOverviewRepaints();
    return true;
}

void CanvasView::overviewGestureEnded() {
    auto board = controller_.lock();
    if (!board || board->document().isInGesture() || !overview_.movedSinceRender()) return;
    overview_.markDirty();
    if (overview_.isOn()) renderOverview();
}

}  // namespace tesselwick
