/*
 * Follows the pointer over the board: picks the cursor shape, marks the file card under the
 * pointer as hovered and scrubs a hovered video. Each move first records the world position, then
 * settles the cursor, then the hover, and scrubs last, because scrubbing reads the hovered id that
 * the step before may have just changed. Video frames arrive later through a callback, which
 * compares the hover again before it shows them. Leaving the view clears the hover, and entering
 * it chooses the cursor afresh.
 */
#include <QEnterEvent>
#include <algorithm>

#include "Canvas/CanvasView.h"

namespace tesselwick {

void CanvasView::mouseMoved(Point viewPoint) {
    const Point world = camera().toWorld(viewPoint);
    pointer_.pointerAt(world);
    auto board = controller_.lock();
    // The order of the tests matters: the board is checked before its tool is read, and the edge
    // lookup runs only for the select tool with space up.
    const bool onEdge = board && board->tool.get() == CanvasTool::select && !pointer_.spaceHeld() &&
                        columnEdge(board->document(), world);
    const Qt::CursorShape shape = cursor().shape();
    if (onEdge) {
        // Setting the cursor the view already has of its own would only send a change event.
        if (shape != Qt::SizeHorCursor || !testAttribute(Qt::WA_SetCursor)) setCursor(Qt::SizeHorCursor);
    } else if (shape == Qt::SizeHorCursor) {
        // Only the resize shape is undone here, so a cursor set elsewhere, such as by a gesture,
        // survives a plain move.
        cursorUpdate();
    }
    // Stays empty over items of other kinds as well as over bare canvas, so moving from a file
    // onto a note ends the file's hover.
    std::optional<UUID> hover;
    if (board)
        if (const CanvasItem* hit = board->document().itemAt(world); hit && hit->kind == ItemKind::file)
            hover = hit->id;
    if (hover != pointer_.hoveredID()) setHover(hover);
    scrubHoveredVideo(world);
}

void CanvasView::setHover(std::optional<UUID> id) {
    // The old id has to be used before setHoveredID replaces it at the end. Either id may have no
    // layer; the new one is stored all the same.
    if (const std::optional<UUID>& hovered = pointer_.hoveredID())
        if (auto old = layers_.find(*hovered); old != layers_.end()) {
            old->second->setHovered(false);
            old->second->endScrub();
        }
    if (id)
        if (auto now = layers_.find(*id); now != layers_.end()) now->second->setHovered(true);
    pointer_.setHoveredID(id);
}

void CanvasView::scrubHoveredVideo(Point world) {
    const std::optional<UUID> hovered = pointer_.hoveredID();
    if (!hovered) return;
    auto found = layers_.find(*hovered);
    if (found == layers_.end()) return;
    const std::shared_ptr<ItemLayer> layer = found->second;
    if (layer->kind != ItemKind::file || !layer->isVideo) return;
    auto board = controller_.lock();
    if (!board || !services_.videoFrames) return;
    const CanvasItem* item = board->document().find(*hovered);
    if (!item || !item->path) return;
    // Only a duration already in the cache is used, so a move never waits for one; without it
    // there is no scrub yet.
    const std::optional<double> duration = services_.videoFrames->cachedDuration(*item->path);
    if (!duration) return;
    const Rect frame = item->frame;
    // Compares the width as shown in the view: a card 200 wide at zoom 0.5 counts as 100.
    if (frame.size.width * camera().zoom < kMinimumScrubWidth) {
        layer->endScrub();
        return;
    }
    // How far across the card the pointer is: with the left edge at 100 and a width of 200, world
    // x 150 gives 0.25. The clamp holds rounding at the edges within 0 to 1.
    const double fraction = std::clamp((world.x - frame.origin.x) / frame.size.width, 0.0, 1.0);
    // The layer learns the new position at once, without an image; the image follows when the
    // frame is ready.
    layer->showScrub(nullptr, fraction);
    // The longer side in device pixels: 200 by 100 at zoom 1.5 and backing scale 2 asks for 600,
    // unless the cap is lower.
    const double bound =
        std::min(camera().zoom * std::max(frame.size.width, frame.size.height) * backingScale(), kMaximumFramePixels);
    // Shown only while the view, the layer, its item and the hover are the same.
    auto image = std::make_shared<PixelImagePointer>();
    auto show = onView([image, weakLayer = std::weak_ptr<ItemLayer>(layer), id = *hovered, fraction](CanvasView& view) {
        auto shown = weakLayer.lock();
        if (shown && shown->itemID == id && view.pointer_.hoveredID() == id) shown->showScrub(*image, fraction);
    });
    services_.videoFrames->frame(*item->path, fraction * *duration * kScrubEndFraction, bound,
                                 [image, show](PixelImagePointer frame) {
                                     *image = std::move(frame);
                                     // The shared holder must be filled before this call, because
                                     // show takes its image from there.
                                     show();
                                 });
}

void CanvasView::mouseExited() { setHover(std::nullopt); }

void CanvasView::cursorUpdate() {
    auto board = controller_.lock();
    // Without a board this is empty and equals no tool, so the plain arrow is chosen unless space
    // is held.
    const std::optional<CanvasTool> tool = board ? std::optional(board->tool.get()) : std::nullopt;
    if (pointer_.spaceHeld() || tool == CanvasTool::hand)
        setCursor(Qt::OpenHandCursor);
    else if (tool == CanvasTool::region || tool == CanvasTool::note || tool == CanvasTool::text ||
             tool == CanvasTool::connector)
        setCursor(Qt::CrossCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void CanvasView::enterEvent(QEnterEvent* event) {
    cursorUpdate();
    LayerView::enterEvent(event);
}

void CanvasView::leaveEvent(QEvent* event) {
    mouseExited();
    LayerView::leaveEvent(event);
}

}  // namespace tesselwick
