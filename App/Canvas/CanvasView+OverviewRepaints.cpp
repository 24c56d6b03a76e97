/*
 * Keeps the overview up to date during a drag without rendering the whole bitmap again. Carried
 * items can be drawn once into a piece that then only shifts, while places touched by other
 * changes are redrawn as patches. Both use the shown bitmap's origin and scale, so their pixels
 * line up with it. Dirty areas are gathered in world coordinates by makePiece and collectDirty,
 * merged and drawn by drawPatches, and applyOverviewRepaints finally hands holes, patches and
 * piece to the layers.
 */
#include <algorithm>
#include <cmath>

#include "Canvas/CanvasView.h"
#include "Canvas/OverviewRenderer.h"
#include "Canvas/QuietTransaction.h"
#include "Foundation/Numeric.h"

namespace tesselwick {

namespace {

// The null test must come first, since callers pass the result of a lookup directly. Frames that
// are not finite are refused because they have no place on the pixel grid.
bool drawable(const BoardDocument& document, const UUID& id, const CanvasItem* item) {
    return item && traits(item->kind).inOverviewBitmap && !document.isHidden(id) && item->frame.isFinite();
}

}  // namespace

// Empty unless a move is under way and at least one of its ids is among those changed. The result
// comes from the whole moving set, so it can hold ids that are not in the given set.
IDSet CanvasView::carriedItems(const BoardDocument& document, const IDSet& ids) const {
    const auto* moving = std::get_if<Drag::Moving>(&drag());
    if (!moving || std::none_of(moving->ids.begin(), moving->ids.end(), [&ids](const UUID& id) { return ids.count(id); }))
        return {};
    IDSet carried;
    for (const UUID& id : document.movingSet(moving->ids))
        if (drawable(document, id, document.find(id))) carried.insert(id);
    return carried;
}

// Rounds the area outwards to whole pixels and also returns the world rectangle those pixels
// cover. At scale 0.5 with bounds starting at 0, an area from x 3 to 8 becomes pixels 1 to 4,
// which cover 2 to 8.
std::optional<std::pair<QRect, Rect>> CanvasView::overviewPixels(const Rect& area, bool clip) const {
    const double k = overview_.shownScale();
    const Rect& bounds = overview_.shownBounds();
    if (k <= 0 || !area.isFinite()) return std::nullopt;
    auto pixel = [k](double points, bool up) {
        double p = up ? std::ceil(points * k) : std::floor(points * k);
        // Limiting the value before the conversion keeps it within int. It also keeps the
        // differences taken below at 2e9 or less, which a 32-bit int can still hold.
        return clampToInt(std::clamp(p, -1e9, 1e9));
    };
    int x0 = pixel(area.minX() - bounds.minX(), false), x1 = pixel(area.maxX() - bounds.minX(), true);
    int y0 = pixel(area.minY() - bounds.minY(), false), y1 = pixel(area.maxY() - bounds.minY(), true);
    // Patches are cut to the bitmap; a piece is not, as it may reach past the edge.
    if (clip) {
        QSize size = overview_.shownSize();
        x0 = std::max(x0, 0), y0 = std::max(y0, 0);
        x1 = std::min(x1, size.width()), y1 = std::min(y1, size.height());
    }
    // Twice the largest bitmap side is as far as a piece may reach.
    constexpr int kReach = 2 * static_cast<int>(OverviewRenderer::kLargestSide);
    // An area wholly outside the bitmap ends up here after clipping, with its end at or before its
    // start.
    if (x1 <= x0 || y1 <= y0 || x1 - x0 > kReach || y1 - y0 > kReach) return std::nullopt;
    Rect covered(bounds.minX() + x0 / k, bounds.minY() + y0 / k, (x1 - x0) / k, (y1 - y0) / k);
    return std::pair(QRect(x0, y0, x1 - x0, y1 - y0), covered);
}

// Each carried id must be in the document, as the lookup is dereferenced unchecked; carriedItems
// ensures this. On false, neither the dirty list nor the overview's records have been touched.
bool CanvasView::makePiece(const BoardController& board, const IDSet& carried, std::vector<Rect>& dirty) {
    const BoardDocument& document = board.document();
    OverviewGestureItems& moving = overview_.movingItems();
    OverviewRepaints& repaints = overview_.repaints();
    OverviewRepaints::Piece piece;
    std::vector<OverviewRenderer::Element> elements;
    std::optional<Rect> area;
    std::vector<UUID> wereLayers;
    for (const UUID& id : carried) {
        const CanvasItem& item = *document.find(id);
        piece.frames.emplace_back(id, item.frame);
        elements.push_back(overviewElement(board, id, item));
        area = area ? area->united(item.frame) : item.frame;
        if (moving.contains(id)) wereLayers.push_back(id);
    }
    auto pixels = area ? overviewPixels(*area, false) : std::nullopt;
    if (!pixels) return false;
    // Drawn on the bitmap's own pixel grid, so that where it stands it looks as the bitmap would.
    piece.area = pixels->second;
    piece.image = OverviewRenderer::drawArea(elements, overview_.shownBounds().origin, overview_.shownScale(),
                                             pixels->first);
    // Where the bitmap and the patches drew its items is drawn again without them.
    for (const UUID& id : carried) {
        // The old frames are collected before forget is told to drop these items.
        if (auto drawn = moving.drawnFrame(id)) dirty.push_back(*drawn);
        if (auto patched = repaints.patchedFrame(id)) dirty.push_back(*patched);
    }
    moving.forget(wereLayers);
    {
        QuietTransaction quiet;
        // The piece draws these items from now on, so their own layers are given back.
        for (const UUID& id : wereLayers) recycle(layers_.find(id));
    }
    repaints.setPiece(std::move(piece));
    return true;
}

// An item that moved spoils two places, the one where it was last drawn and the one where it is
// now. Items not wholly inside the bitmap's bounds go to outside instead of having their new place
// redrawn, but their old place is still cleared.
void CanvasView::collectDirty(const BoardDocument& document, const IDSet& ids, std::vector<Rect>& dirty,
                              IDSet& outside) const {
    const OverviewRepaints& repaints = overview_.repaints();
    const OverviewGestureItems& moving = overview_.moving();
    for (const UUID& id : ids) {
        const CanvasItem* item = document.find(id);
        // A deleted item passes this test on purpose, so that the place where it was drawn is
        // still redrawn.
        if (item && !traits(item->kind).inOverviewBitmap) continue;
        // The patch is asked first because patches are drawn later than the bitmap and so hold the
        // more recent place.
        if (auto patched = repaints.patchedFrame(id))
            dirty.push_back(*patched);
        else if (auto drawn = moving.drawnFrame(id))
            dirty.push_back(*drawn);
        if (!drawable(document, id, item)) continue;
        if (!overview_.shownBounds().contains(item->frame)) {
            outside.insert(id);
            continue;
        }
        dirty.push_back(item->frame);
    }
}

void CanvasView::drawPatches(const BoardController& board, std::vector<Rect> dirty) {
    const BoardDocument& document = board.document();
    OverviewRepaints& repaints = overview_.repaints();
    const OverviewGestureItems& moving = overview_.moving();
    // Areas that meet become one, and take in the patches they meet.
    std::vector<Rect> areas;
    // A merged area goes back on the list, since the larger rectangle may now meet others. With x
    // spans 0 to 10, 20 to 30 and 5 to 25 at the same height, the last two join as 5 to 30, which
    // then meets the first and leaves one area, 0 to 30.
    while (!dirty.empty()) {
        Rect area = repaints.absorbMeeting(dirty.back());
        dirty.pop_back();
        auto met = std::find_if(areas.begin(), areas.end(), [&area](const Rect& other) { return other.intersects(area); });
        if (met == areas.end()) {
            areas.push_back(area);
        } else {
            dirty.push_back(area.united(*met));
            areas.erase(met);
        }
    }
    for (const Rect& area : areas) {
        auto pixels = overviewPixels(area, true);
        if (!pixels) continue;
        // Asks for the rounded-out rectangle rather than the area, so that items touching only the
        // extra edge pixels are drawn too.
        std::vector<UUID> found = document.index().query(pixels->second);
        // A fixed order by id keeps overlapping items stacked alike from one patch to the next,
        // whatever order the index returns.
        std::sort(found.begin(), found.end());
        std::vector<OverviewRenderer::Element> elements;
        OverviewRepaints::Frames drawn;
        for (const UUID& id : found) {
            const CanvasItem* item = document.find(id);
            // Items shown by the piece or by their own layers are left out, or they would appear
            // twice.
            if (!drawable(document, id, item) || repaints.inPiece(id) || moving.contains(id)) continue;
            elements.push_back(overviewElement(board, id, *item));
            drawn.emplace_back(id, item->frame);
        }
        // This is done even when no element is left, because the empty patch is what covers an
        // item that has moved away.
        QImage image = OverviewRenderer::drawArea(elements, overview_.shownBounds().origin, overview_.shownScale(),
                                                  pixels->first);
        repaints.addPatch({pixels->second, pixels->first, std::move(image)}, drawn, overview_.generation());
    }
}

void CanvasView::applyOverviewRepaints() {
    auto board = controller_.lock();
    const OverviewRepaints& repaints = overview_.repaints();
    QuietTransaction quiet;
    overviewLayer_->setHoles(overview_.moving().holes());
    overviewLayer_->setPatches(repaints.patches());
    const auto& piece = repaints.piece();
    std::optional<Size> offset = board ? repaints.pieceOffset(board->document()) : std::nullopt;
    // The image is let go only when the piece itself is gone. If just the offset is missing or the
    // overview is off, the layer is hidden and keeps its contents.
    if (!piece || !offset || !overview_.isOn()) {
        pieceLayer_->setHidden(true);
        if (!piece) pieceLayer_->setContents(QImage());
        return;
    }
    // Copies of a QImage that share their data have the same cache key, so the image is set only
    // when the piece changes, not at each step of the drag.
    if (pieceLayer_->contents().cacheKey() != piece->image.cacheKey()) pieceLayer_->setContents(piece->image);
    // The image stays as it was drawn and only its frame shifts. The frame is set before the layer
    // is unhidden, so it does not appear at an earlier place.
    pieceLayer_->setFrame(piece->area.offsetBy(offset->width, offset->height));
    pieceLayer_->setHidden(false);
}

}  // namespace tesselwick
