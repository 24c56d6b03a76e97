/*
 * Keeps the pool of item layers in step with the camera and the board. A full pass collects the
 * shown items in the view plus a margin, decides whether one overview bitmap stands in for most
 * layers, then recycles and adds layers to match. The pass over changed ids reuses the area and
 * count in following_.culled and falls back to the full pass when the camera, view size or mode
 * differs. New layers go through addLayer() and bind(), leaving ones through recycle(), and
 * thumbnails are requested once the layers exist. Late answers from the services are matched
 * against the layer's item before they are used.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>

#include "Canvas/CanvasView.h"
#include "Canvas/ChangedItems.h"
#include "Canvas/IconImage.h"
#include "Canvas/QuietTransaction.h"
#include "Layers/LayerTransaction.h"

namespace tesselwick {

namespace {

// The shown items among ids sorted by id, in that order. A long list walks the
// id-ordered map once instead of looking each id up, and whether a parent hides
// its items is asked once per parent: an overview pass sees the whole board.
std::vector<const CanvasItem*> shownItems(const BoardDocument& document, const std::vector<UUID>& sortedIDs) {
    std::unordered_map<UUID, bool> parentHides;
    auto hidden = [&](const CanvasItem& item) {
        if (!item.parentID) return false;
        // The entry starts as false, so a parent id the document doesn't know leaves its items
        // shown.
        auto [entry, isNew] = parentHides.try_emplace(*item.parentID, false);
        if (isNew) {
            const CanvasItem* parent = document.find(*item.parentID);
            entry->second = parent && (parent->isCollapsed || document.isHidden(parent->id));
        }
        return entry->second;
    };
    std::vector<const CanvasItem*> shown;
    shown.reserve(sortedIDs.size());
    auto add = [&](const CanvasItem* item) {
        if (item && !hidden(*item)) shown.push_back(item);
    };
    const ItemMap& items = document.items();
    // Few ids are looked up singly, many are merged with the map. On a board of 1000 items, 100
    // ids give 800 and are looked up, while 200 give 1600 and take the walk.
    if (sortedIDs.size() * 8 < items.size()) {
        for (const UUID& id : sortedIDs) add(document.find(id));
        return shown;
    }
    // Both sequences run in id order, so next moves forward only. An id out of order would be
    // passed over and its item lost, which is why callers sort first.
    auto next = items.begin();
    for (const UUID& id : sortedIDs) {
        while (next != items.end() && next->first < id) ++next;
        if (next == items.end()) break;
        if (next->first == id) add(&next->second);
    }
    return shown;
}

// Whether the spatial index finds the frame in the area: finite edges and an overlap with area.
bool findable(const Rect& frame, const Rect& area) {
    return std::isfinite(frame.minX()) && std::isfinite(frame.maxX()) && std::isfinite(frame.minY()) &&
           std::isfinite(frame.maxY()) && frame.intersects(area);
}

}  // namespace

// The full pass. It does nothing until the view has a width, since without one there is no visible
// area to fill.
void CanvasView::updateVisible() {
    auto board = controller_.lock();
    if (!board || width() <= 0) return;
    const BoardDocument& document = board->document();
    Rect visible = camera().visibleWorldRect(viewSize());
    // The margin is 15% of the longer side and goes on all four sides, so small pans find their
    // layers in place. A visible area of 1000 by 600 gives m = 150 and a grown area of 1300 by
    // 900.
    double m = 0.15 * std::max(visible.size.width, visible.size.height);
    Rect grown = visible.insetBy(-m, -m);
    // Remembered for the pass over changed ids, which trusts this area only while the camera and
    // view size still match.
    following_.culled.set(camera(), viewSize(), grown);

    // Id order, so overlapping layers of equal z stack alike on every run.
    std::vector<UUID> found;
    if (camera().zoom < kOverviewZoom) {
        // Far out only groups get layers, so only they are looked at, as the index would find them.
        for (const UUID& id : board->knownGroups())
            if (const CanvasItem* group = document.find(id); group && findable(group->frame, grown))
                found.push_back(id);
    } else {
        found = document.index().query(grown);
        std::sort(found.begin(), found.end());
    }
    std::vector<const CanvasItem*> collected = shownItems(document, found);
    // Only kinds the bitmap can draw count towards the limit, as the others keep their layers in
    // either mode.
    auto count = std::count_if(collected.begin(), collected.end(),
                               [](const CanvasItem* item) { return traits(item->kind).inOverviewBitmap; });
    // Either reason is enough: a zoom far out, or too many items close in. A count equal to the
    // limit still gets layers.
    bool wantsOverview = camera().zoom < kOverviewZoom || count > kOverviewItemLimit;
    if (overview_.turn(wantsOverview)) {
        QuietTransaction quiet;
        overviewLayer_->setHidden(!overview_.isOn());
        // Close in, every item has its layer: nothing is drawn for it over the bitmap.
        if (!overview_.isOn()) {
            overview_.repaints().clear();
            applyOverviewRepaints();
        }
    }
    if (overview_.wantsRender()) renderOverview();

    IDSet wanted;
    // With the overview on, the bitmap stands in for the kinds it draws, so just the remaining
    // kinds need layers.
    for (const CanvasItem* item : collected)
        if (!overview_.isOn() || !traits(item->kind).inOverviewBitmap) wanted.insert(item->id);
    // Far out, what a live gesture moves is drawn by layers over the standing bitmap.
    std::vector<const CanvasItem*> moving;
    if (overview_.isOn() && !overview_.moving().empty()) moving = shownItems(document, overview_.moving().ids());
    for (const CanvasItem* item : moving) wanted.insert(item->id);
    {
        QuietTransaction quiet;
        // The ids are gathered first because recycle() gives the entry back to layers_, which must
        // not change while the loop above walks it.
        std::vector<UUID> leaving;
        for (const auto& [id, layer] : layers_)
            if (!wanted.count(id)) leaving.push_back(id);
        for (const UUID& id : leaving) recycle(layers_.find(id));
        // An item that already has a layer is left as it is. This pass doesn't bind it again, so
        // changed content has to reach the layer another way.
        for (const CanvasItem* item : collected)
            if (wanted.count(item->id) && !layers_.count(item->id)) addLayer(*item);
        // An item can be in both lists, for instance a group that is being moved. The check keeps
        // it from getting a second layer.
        for (const CanvasItem* item : moving)
            if (!layers_.count(item->id)) addLayer(*item);
    }
    // Comes after the layers are added, because the request walks layers_.
    requestThumbnails();
    updateBallSpin();
}

// The same pass over the items a change touched: the others are where the
// last pass left them, as long as the camera and the view size are too.
void CanvasView::updateVisible(std::vector<UUID> changed) {
    auto board = controller_.lock();
    if (!board || width() <= 0) return;
    // Another camera or view size moves the area for every item, not just the changed ones, so the
    // whole pass is needed.
    if (!following_.culled.holds(camera(), viewSize())) return updateVisible();
    const BoardDocument& document = board->document();
    const Rect& grown = following_.culled.grown();
    // Items in a live gesture may need a layer although no change names them, so they join the
    // list.
    if (overview_.isOn()) {
        std::vector<UUID> moving = overview_.moving().ids();
        changed.insert(changed.end(), moving.begin(), moving.end());
    }
    // unique() drops only neighbouring duplicates, so the sort has to come first. An id that is
    // both changed and moving is then handled once.
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    // Looked up once for both passes below.
    const std::vector<ChangedItem> items = changedItems(document, changed);
    // Null stands for both an item that is gone and one that is hidden. Either way its layer has
    // to leave.
    auto shown = [&document](const ChangedItem& entry) -> const CanvasItem* {
        return entry.second && !document.isHidden(entry.first) ? entry.second : nullptr;
    };
    bool wantsOverview = camera().zoom < kOverviewZoom;
    if (!wantsOverview) {
        // The count is made when a close-in pass first needs it, then kept up to date by the notes
        // below. Far out the zoom alone decides and no count is taken.
        if (!following_.culled.isCounted()) countCulled(document);
        for (const ChangedItem& entry : items) {
            const CanvasItem* item = shown(entry);
            // Noted with false as well, so an item that left the area, was hidden or was deleted
            // stops counting.
            following_.culled.note(entry.first,
                                   item && traits(item->kind).inOverviewBitmap && findable(item->frame, grown));
        }
        wantsOverview = following_.culled.count() > static_cast<std::size_t>(kOverviewItemLimit);
    }
    // A change of mode gives or takes layers for items that are not in the list, which only the
    // full pass does.
    if (wantsOverview != overview_.isOn()) return updateVisible();
    if (overview_.wantsRender()) renderOverview();
    {
        QuietTransaction quiet;
        const bool far = overview_.isOn();
        const OverviewGestureItems& moving = overview_.moving();
        for (const ChangedItem& entry : items) {
            // Tested before shown(), so the many cards the bitmap covers cost no visibility check.
            const UUID& id = entry.first;
            // Far out a card without a layer keeps none unless a gesture moves it.
            if (far && !layers_.count(id) && !moving.contains(id) && !board->knownGroups().count(id)) continue;
            const CanvasItem* item = shown(entry);
            // A moving item is wanted far out wherever it is, even outside the area. Otherwise the
            // item must lie in the area and, far out, be of a kind the bitmap leaves out.
            bool wanted = item && ((far && moving.contains(id)) ||
                                   (findable(item->frame, grown) && (!far || !traits(item->kind).inOverviewBitmap)));
            // When wanted and found agree nothing happens: a layer that should stay is kept
            // without a new bind.
            auto found = layers_.find(id);
            if (!wanted && found != layers_.end()) {
                recycle(found);
            } else if (wanted && found == layers_.end()) {
                addLayer(*item);
            }
        }
    }
    requestThumbnails(changed);
    updateBallSpin(changed);
}

// Counts the shown items the overview bitmap draws in the area, as a full pass finds them.
void CanvasView::countCulled(const BoardDocument& document) {
    // The remembered area is used, not the current camera's, so the count matches the area later
    // notes are tested against. The sort is what shownItems() needs.
    std::vector<UUID> found = document.index().query(following_.culled.grown());
    std::sort(found.begin(), found.end());
    following_.culled.startCount();
    for (const CanvasItem* item : shownItems(document, found))
        if (traits(item->kind).inOverviewBitmap) following_.culled.note(item->id, true);
}

// Adds layers without recycling any, and looks at the visible area without the margin. Layers that
// have gone out of view stay until the next updateVisible().
void CanvasView::addLayersForNewlyVisible() {
    auto board = controller_.lock();
    if (!board) return;
    if (overview_.isOn()) {
        QuietTransaction quiet;
        for (const CanvasItem* item : shownItems(board->document(), overview_.moving().ids()))
            if (!layers_.count(item->id)) addLayer(*item);
        return;
    }
    Rect visible = camera().visibleWorldRect(viewSize());
    {
        QuietTransaction quiet;
        std::vector<CanvasItem> items = board->document().visibleItems(visible);
        // The same id order as the full pass, so items of equal z stack alike whichever pass added
        // them.
        std::sort(items.begin(), items.end(), [](const CanvasItem& a, const CanvasItem& b) { return a.id < b.id; });
        for (const CanvasItem& item : items)
            if (!layers_.count(item.id)) addLayer(item);
    }
    requestThumbnails();
}

// The layer is bound before it joins the world layer, so its frame and content are set by the time
// it is part of the tree.
void CanvasView::addLayer(const CanvasItem& item) {
    auto layer = layers_.take(item.id, item.kind);
    bind(layer, item);
    worldLayer_->addSublayer(layer);
}

// Takes a valid iterator into layers_, which the caller must not use afterwards. The title space
// and the pending thumbnail are released first, because both are found through the id and key the
// layer still carries.
void CanvasView::recycle(LayerPool::const_iterator found) {
    const ItemLayer& layer = *found->second;
    if (layer.kind == ItemKind::region && layer.itemID) following_.titleSpaces.forget(*layer.itemID);
    if (layer.thumbnailKey) services_.thumbnails->cancel(*layer.thumbnailKey, &layer);
    layers_.recycle(found);
}

// Fills a layer from its item, whether the layer is new, reused or already showing that item.
// Reused layers may carry another item's state, so values are set even when the item has none,
// such as an empty text or no tint.
void CanvasView::bind(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item) {
    auto board = controller_.lock();
    if (!board) return;
    const BoardDocument& document = board->document();
    std::optional<FileInfo> info = board->info(item);
    int childCount = 0;
    double opacity = 1;
    if (item.kind == ItemKind::file) {
        // With no highlight every file has full opacity. With one, files outside it are dimmed,
        // which means all of them if it is empty.
        const auto& highlight = board->highlight();
        if (highlight && !highlight->count(item.id)) opacity = kDimmedOpacity;
    } else if (item.kind == ItemKind::region) {
        // A region that holds rows counts the files among its descendants and skips other kinds.
        // Any other region counts its direct children of whatever kind, and has 0 when it has no
        // entry.
        if (board->holdsRows(item.id)) {
            for (const UUID& id : document.descendants(item.id))
                if (const CanvasItem* child = document.find(id); child && child->kind == ItemKind::file) ++childCount;
        } else if (auto found = document.childrenByParent().find(item.id); found != document.childrenByParent().end()) {
            childCount = static_cast<int>(found->second.size());
        }
    }
    // Read before itemID is overwritten below. The thumbnail step at the end needs to know whether
    // the layer showed this item already.
    bool sameItem = layer->itemID == item.id;
    if (item.kind == ItemKind::region) {
        layer->tintColor = item.color;
        TitleSpace space = TitleSpaces::watchedTitleSpace(document, item, camera().zoom, following_.titleSpaces);
        // The header is laid out again only when its title space differs, which spares the work on
        // most repeated binds.
        if (space != layer->titleSpace) {
            layer->titleSpace = space;
            layer->layoutRegionHeader();
        }
    } else {
        // Items inside a region take its colour as their tint. Without a parent the tint is
        // cleared.
        const CanvasItem* parent = item.parentID ? document.find(*item.parentID) : nullptr;
        layer->tintColor = parent ? parent->color : std::nullopt;
    }
    layer->itemID = item.id;
    layer->zoom = camera().zoom;
    layer->backing = backingScale();
    layer->isSelected = board->selection().count(item.id) > 0;
    bool editing = editingID() == item.id;
    // The frame comes before the switch, since notes and labels lay out their text from bounds(),
    // and before the thumbnail, whose size is taken from the frame.
    layer->setFrame(item.frame);
    layer->setZPosition(item.z);
    layer->setOpacity(opacity);
    switch (item.kind) {
        case ItemKind::region:
            layer->bindRegion(item, palette_, childCount, editing);
            break;
        case ItemKind::file:
            layer->bindFile(item, info, palette_);
            break;
        case ItemKind::note: {
            RGBColor rgb = canvasColorRGB(item.color.value_or(CanvasColor::yellow));
            // Dark mode scales each channel down, so a channel of 1.0 becomes 0.82.
            double k = palette_.isDark ? 0.82 : 1;
            layer->setBackgroundColor(LayerColor::rgb(rgb.red * k, rgb.green * k, rgb.blue * k));
            layer->setShadowPath(LayerPath::rect(layer->bounds()));
            layer->body->setString(item.text.value_or(""));
            layer->body->setForegroundColor(LayerColor::rgb(0.1, 0.1, 0.1, 0.9));
            // The text keeps 14 free at the left and right and 12 at the top and bottom. A note of
            // 200 by 100 leaves it 172 by 76.
            layer->body->setFrame(layer->bounds().insetBy(14, 12));
            layer->body->setHidden(editing);
            break;
        }
        case ItemKind::label: {
            LayerColor color = layerColor(palette_.text);
            if (item.color) {
                RGBColor rgb = canvasColorRGB(*item.color);
                color = LayerColor::rgb(rgb.red, rgb.green, rgb.blue);
            }
            layer->body->setString(item.text.value_or(""));
            layer->body->setForegroundColor(color);
            layer->body->setFrame(layer->bounds());
            layer->body->setHidden(editing);
            break;
        }
        case ItemKind::connector:
            break;
    }
    layer->applySelection(palette_);
    layer->applyZoom(camera().zoom);
    if (item.kind == ItemKind::region && item.isCollapsed) {
        populateBall(layer, item);
        layer->ball->setOpacity(1);
    }
    // Overrides the opacity set above, so it has to come later. The layer stays invisible while a
    // transition for its item is in flight.
    if (transitions_.inFlight(item.id)) layer->setOpacity(0);
    if (item.kind != ItemKind::file || !item.path) return;
    if (info && info->category == FileCategory::image) bindPixelSize(layer, item);
    if (info && info->category == FileCategory::video) bindVideoDuration(layer, item);
    // A layer that shows the same item and has a thumbnail key keeps its picture. Binding it again
    // would put the icon back in place of a thumbnail that isn't cached.
    if (!sameItem || !layer->thumbnailKey) bindThumbnail(layer, item, info);
}

// The item must have a path, which bind() checks before calling. A cached size is shown at once,
// otherwise the text is set when the answer comes.
void CanvasView::bindPixelSize(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item) {
    if (auto size = services_.thumbnails->cachedPixelSize(*item.path)) {
        layer->detail->setString(ItemLayer::dimensionsText(*size));
        return;
    }
    // A weak pointer lets the layer go while the answer is pending. The id is compared too,
    // because the layer may be showing another item by then.
    std::weak_ptr<ItemLayer> weak = layer;
    UUID id = item.id;
    services_.thumbnails->pixelSize(*item.path, [weak, id](std::optional<Size> size) {
        auto live = weak.lock();
        if (!live || live->itemID != id || !size) return;
        QuietTransaction quiet;
        live->detail->setString(ItemLayer::dimensionsText(*size));
    });
}

void CanvasView::bindVideoDuration(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item) {
    if (auto duration = services_.videoFrames->cachedDuration(*item.path)) {
        layer->videoDuration = duration;
        layer->layoutVideoChrome();
        return;
    }
    std::weak_ptr<ItemLayer> weak = layer;
    UUID id = item.id;
    services_.videoFrames->duration(*item.path, [weak, id](std::optional<double> duration) {
        auto live = weak.lock();
        // Unlike the pixel size, an empty duration is passed on, so the video chrome is laid out
        // for an unknown length.
        if (!live || live->itemID != id) return;
        QuietTransaction quiet;
        live->videoDuration = duration;
        live->layoutVideoChrome();
    });
}

std::optional<ThumbnailProvider::Key> CanvasView::wantedKey(const ItemLayer& layer, const CanvasItem& item,
                                                           const std::optional<FileInfo>& info) const {
    if (!item.path) return std::nullopt;
    Rect frame = layer.frame();
    // The longer side in device pixels. A frame of 200 by 100 at zoom 0.5 on a backing scale of 2
    // needs 200.
    double needed = std::max(frame.size.width, frame.size.height) * camera().zoom * backingScale();
    // The modified time is part of the key, so a file that was changed on disk gets a new key and
    // with it a new request.
    return ThumbnailProvider::Key{*item.path, ThumbnailProvider::covering(needed),
                                  info ? info->modified : std::nullopt};
}

// Shows what is at hand without asking for more: the cached thumbnail or else the file's icon. The
// real request is made by requestThumbnail().
void CanvasView::bindThumbnail(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item,
                               const std::optional<FileInfo>& info) {
    auto key = wantedKey(*layer, item, info);
    if (!key) return;
    if (auto cached = services_.thumbnails->cachedImage(*key)) {
        layer->setThumbnail(cached, false);
        return;
    }
    layer->setThumbnail(iconImage(*services_.thumbnails, *item.path), true);
}

// Nothing is requested while the overview is on. settle() and the passes ask again once layers are
// back.
void CanvasView::requestThumbnails() {
    auto board = controller_.lock();
    if (!board || overview_.isOn()) return;
    for (auto& [id, layer] : layers_) requestThumbnail(*board, id, layer);
}

void CanvasView::requestThumbnails(const std::vector<UUID>& ids) {
    auto board = controller_.lock();
    if (!board || overview_.isOn()) return;
    for (const UUID& id : ids)
        if (auto found = layers_.find(id); found != layers_.end()) requestThumbnail(*board, id, found->second);
}

void CanvasView::requestThumbnail(BoardController& board, const UUID& id, const std::shared_ptr<ItemLayer>& layer) {
    if (layer->kind != ItemKind::file) return;
    const CanvasItem* item = board.document().find(id);
    if (!item || !item->path) return;
    auto infoFound = board.infoByPath().find(*item->path);
    std::optional<FileInfo> info;
    if (infoFound != board.infoByPath().end()) info = *infoFound->second;
    auto key = wantedKey(*layer, *item, info);
    // The same key means the picture was already requested for this layer, so calling this on
    // every pass is cheap.
    if (!key || layer->thumbnailKey == key) return;
    if (layer->thumbnailKey) services_.thumbnails->cancel(*layer->thumbnailKey, layer.get());
    // Set before the request, because the callback drops any image whose key isn't the layer's
    // current one.
    layer->thumbnailKey = key;
    std::weak_ptr<ItemLayer> weak = layer;
    UUID itemID = id;
    ThumbnailProvider::Key captured = *key;
    services_.thumbnails->request(*key, layer, [weak, itemID, captured](PixelImagePointer image) {
        auto live = weak.lock();
        // A late image is dropped if the layer is gone, shows another item or has since asked for
        // another size or file version. A null image leaves the present picture in place.
        if (!live || live->itemID != itemID || live->thumbnailKey != captured || !image) return;
        QuietTransaction quiet;
        live->setThumbnail(image, false);
    });
}

void CanvasView::scheduleSettle() {
    cameraAnimator_.scheduleSettle(onView([](CanvasView& view) { view.settle(); }));
}

// Does the work that depends on zoom but is put off while the camera moves.
void CanvasView::settle() {
    {
        QuietTransaction quiet;
        for (auto& [id, layer] : layers_) layer->applyZoom(camera().zoom);
        // The width is in world units, so it grows as the camera zooms out: 3 at zoom 0.5. From
        // zoom 0.75 upwards the floor of 2 applies.
        connectors_.setLineWidth(std::max(1.5 / camera().zoom, 2.0));
    }
    refreshTitleSpace();
    requestThumbnails();
    if (!overview_.isOn()) return;
    // The scale is checked before isDirty() is read, so a bitmap that no longer suits the zoom can
    // be drawn again in this call.
    overview_.checkScale(camera().zoom * backingScale());
    if (overview_.isDirty()) renderOverview();
}

}  // namespace tesselwick
