/*
 * Runs pointer gestures as a small state machine held in drag_. A press chooses the drag from the
 * tool and what lies under the pointer, drag steps act on the alternative it holds, and the
 * release commits the result. Moves and resizes edit the board live between beginGesture and
 * either endGesture or cancelGesture, so a path that leaves such a drag has to close that bracket.
 * A move can turn into the action wheel or a file drag on the way, which replaces drag_ in the
 * middle of a step. Selection drags update the selection as they go and leave nothing to commit.
 */
#include "Canvas/CanvasGestureHandler.h"

#include <utility>

#include "Canvas/CanvasInput.h"
#include "Canvas/CanvasTexts.h"
#include "Canvas/ItemLayer.h"
#include "Model/GuidePort.h"

namespace tesselwick {

namespace {

// Works on its own copy, so the caller's set is untouched: {a, b} with b gives {a}, and with c
// gives {a, b, c}.
IDSet toggled(IDSet selection, const UUID& id) {
    if (!selection.erase(id)) selection.insert(id);
    return selection;
}

}  // namespace

void CanvasGestureHandler::mouseDown(const PointerEvent& event, int clickCount) {
    auto board = host_.board();
    if (!board) return;
    host_.endTextEditing();
    host_.pressed();
    // Panning is tested before double clicks and tools, so holding Space pans whichever tool is
    // chosen.
    if (host_.spaceHeld() || board->tool.get() == CanvasTool::hand) {
        // Marks the Space press as spent on a pan; the key handler then skips the quick look when
        // Space is released.
        host_.setSpaceUsedForPan(true);
        drag_ = Drag::Panning{event.view};
        host_.setCursorShape(Qt::ClosedHandCursor);
        return;
    }
    if (clickCount == 2) {
        host_.handleDoubleClick(event.world);
        return;
    }
    switch (board->tool.get()) {
        case CanvasTool::lasso:
            drag_ = Drag::Lasso{{event.world}, event.shift ? board->selection() : IDSet{}};
            break;
        case CanvasTool::region:
            drag_ = Drag::CreatingRegion{event.world};
            break;
        case CanvasTool::note:
        case CanvasTool::text: {
            ItemKind kind = board->tool.get() == CanvasTool::note ? ItemKind::note : ItemKind::label;
            host_.createTextItem(kind, event.world);
            // The item is made on the press and drag_ is not set, so moving before the release
            // does not drag it.
            board->chooseTool(CanvasTool::select);
            break;
        }
        case CanvasTool::connector:
            // A press on empty board starts no connector and leaves the connector tool chosen.
            if (auto hit = board->document().hitTest(event.world)) drag_ = Drag::Connecting{hit->id, event.world};
            break;
        case CanvasTool::select:
        case CanvasTool::hand:
            pressWithSelectTool(event);
            break;
    }
}

// The tests run from the narrowest target to the widest: column edges, resize handles, group
// headers, items, connectors, then empty board. The first match returns, so moving a test changes
// what wins where targets overlap. The caller has already checked that the board exists.
void CanvasGestureHandler::pressWithSelectTool(const PointerEvent& event) {
    auto board = host_.board();
    const BoardDocument& document = board->document();
    const Point world = event.world;
    if (auto edge = host_.columnEdge(world)) {
        if (const CanvasItem* group = document.find(edge->id)) {
            board->keepPreview();
            // The gesture opens at the press, before any movement, so mouseUp or abandon must
            // close it even if the edge never moved.
            board->beginGesture();
            drag_ = Drag::ResizingColumns{edge->id, edge->anchorRight, group->frame, world};
            return;
        }
    }
    for (const UUID& id : board->selection()) {
        const CanvasItem* item = document.find(id);
        // Handles work only on selected, open regions that are not grids; a grid group is resized
        // through its column edge above.
        if (!item || item->kind != ItemKind::region || item->isCollapsed || document.isGridRegion(id)) continue;
        if (!CanvasInput::onResizeHandle(item->frame, world, host_.camera().zoom)) continue;
        board->keepPreview();
        board->beginGesture();
        drag_ = Drag::Resizing{id, item->frame, world};
        return;
    }
    std::optional<CanvasItem> target;
    if (auto header = host_.regionHeader(world)) {
        auto chevron = ItemLayer::chevronRect(*header, host_.camera().zoom, host_.titleSpace(*header));
        if (chevron && chevron->contains(world)) {
            board->toggleCollapse(IDSet{header->id});
            return;
        }
        // A header counts as a target even when its group is unselected, so an open group can be
        // dragged by its header but not by its interior.
        target = header;
    } else {
        target = document.hitTest(world);
        // Pressing inside an unselected open group starts a marquee.
        if (target && target->kind == ItemKind::region && !target->isCollapsed && !board->selection().count(target->id))
            target.reset();
    }
    if (!target) {
        if (auto line = host_.connector(world)) {
            board->setSelection(event.shift ? toggled(board->selection(), *line) : IDSet{*line});
            return;
        }
    }
    // When selectedGroup finds a group for the pressed item, a plain press grabs that group, so
    // dragging a member moves the selected group instead of selecting the member.
    if (target && !event.shift && !event.command)
        if (auto group = document.selectedGroup(target->id, board->selection()))
            if (const CanvasItem* grabbed = document.find(*group)) target = *grabbed;
    if (target) {
        IDSet selection = board->selection();
        if (event.shift || event.command) {
            selection = toggled(std::move(selection), target->id);
            board->setSelection(selection);
            // A modifier press that took the item out of the selection starts no move.
            if (!selection.count(target->id)) return;
        } else if (!selection.count(target->id)) {
            // Pressing an already selected item keeps the selection, so several items can be
            // dragged together; releaseMoving narrows it if this proves to be a click.
            selection = {target->id};
            board->setSelection(selection);
        }
        // Nothing is edited yet: began stays false until the pointer passes the move threshold,
        // which is how a click is told from a drag.
        drag_ = Drag::Moving{selection, world, world, false};
        return;
    }
    // The base is what the marquee or lasso adds to: the current selection with Shift, nothing
    // without it.
    IDSet base = event.shift ? board->selection() : IDSet{};
    if (!event.shift) board->setSelection({});
    if (event.option)
        drag_ = Drag::Lasso{{world}, base};
    else
        drag_ = Drag::Marquee{world, base};
}

void CanvasGestureHandler::mouseDragged(const PointerEvent& event) {
    auto board = host_.board();
    if (!board) return;
    const BoardDocument& document = board->document();
    const Point world = event.world;
    if (auto* panning = std::get_if<Drag::Panning>(&drag_)) {
        Camera moved = host_.camera();
        // View distance is divided by the zoom to get board distance, and subtracted so the board
        // follows the pointer: 30 view points right at zoom 2 moves the origin 15 to the left.
        moved.origin.x -= (event.view.x - panning->last.x) / host_.camera().zoom;
        moved.origin.y -= (event.view.y - panning->last.y) / host_.camera().zoom;
        panning->last = event.view;
        host_.setCamera(moved, true);
    } else if (auto* moving = std::get_if<Drag::Moving>(&drag_)) {
        // On false, drag_ may already hold another alternative, so moving must not be touched
        // again; pointerAt is skipped too.
        if (!dragMoving(*moving, event)) return;
    } else if (auto* marquee = std::get_if<Drag::Marquee>(&drag_)) {
        dragMarquee(*marquee, world);
    } else if (auto* lasso = std::get_if<Drag::Lasso>(&drag_)) {
        dragLasso(*lasso, world);
    } else if (auto* creating = std::get_if<Drag::CreatingRegion>(&drag_)) {
        const Rect spanned = CanvasInput::spanned(creating->start, world);
        host_.showOverlay(LayerPath::roundedRect(host_.camera().toView(spanned), 12));
    } else if (auto* connecting = std::get_if<Drag::Connecting>(&drag_)) {
        const CanvasItem* from = document.find(connecting->from);
        if (!from) return;
        LayerPath line;
        line.moveTo(host_.camera().toView(from->frame.center()));
        line.lineTo(event.view);
        host_.showOverlay(line);
        connecting->current = world;
    } else if (auto* resizing = std::get_if<Drag::Resizing>(&drag_)) {
        // Measured from the frame and point at the press rather than the last step, so rounding or
        // clamping in one step cannot build up.
        Size size = CanvasInput::resizedSize(resizing->startFrame, resizing->startWorld, world);
        UUID id = resizing->id;
        board->live([&](Transaction& transaction) {
            transaction.update(id, [&](CanvasItem& item) { item.frame.size = size; });
        });
    } else if (auto* columns = std::get_if<Drag::ResizingColumns>(&drag_)) {
        if (const CanvasItem* group = document.find(columns->id)) {
            double width = CanvasInput::trialWidth(columns->startFrame, columns->startWorld.x, world.x,
                                                   columns->anchorRight);
            int n = document.gridColumns(width, columns->id);
            // Edits only when the trial width gives a different column count, so pointer movement
            // between two counts leaves the board alone.
            if (n != BoardDocument::gridColumns(*group)) {
                Drag::ResizingColumns step = *columns;
                liveAnimated(0.2, [&](Transaction& transaction) {
                    document.setGridColumns(step.id, n, step.anchorRight, transaction);
                });
            }
        }
    } else if (std::holds_alternative<Drag::Wheel>(drag_)) {
        if (host_.wheel()) {
            host_.wheel()->track(event.view);
            host_.wheel()->placeGhost(event.view);
        }
    }
    host_.pointerAt(world);
}

// False when the step ended early: below the threshold, in the wheel or in a drag-out.
bool CanvasGestureHandler::dragMoving(Drag::Moving& moving, const PointerEvent& event) {
    auto board = host_.board();
    const BoardDocument& document = board->document();
    if (!moving.began && !CanvasInput::startsMove(moving.startWorld, event.world, host_.camera().zoom)) return false;
    // Copied because opening the wheel or starting a file drag replaces drag_ and destroys the
    // Moving that this reference names.
    const IDSet ids = moving.ids;
    // The first step past the threshold opens the gesture, before the wheel or file drag is
    // considered. Both of those cancel it, which is why began is set only after an actual move.
    if (!moving.began) {
        board->keepPreview();
        board->beginGesture();
        board->live([&](Transaction& transaction) { document.bringToFront(ids, transaction); });
        beginGridDrag(ids);
    }
    if (event.shift && openWheel(ids, event.view, event.option, moving.startWorld)) return false;
    const Size size = host_.viewSize();
    bool inside = Rect(0, 0, size.width, size.height).contains(event.view);
    // Leaving the view starts a file drag only if some dragged card has a file; other cards keep
    // moving on the board.
    if (inside || board->fileURLs(ids).empty()) {
        Size offset{event.world.x - moving.lastWorld.x, event.world.y - moving.lastWorld.y};
        moveDragged(ids, offset, event.world);
        moving.lastWorld = event.world;
        moving.began = true;
        return true;
    }
    // The live move is dropped before the file drag begins, so dragging a file out does not also
    // shift its card.
    board->cancelGesture();
    drag_ = Drag::None{};
    host_.beginFileDrag(ids, event.view);
    return false;
}

void CanvasGestureHandler::dragMarquee(const Drag::Marquee& marquee, Point world) {
    auto board = host_.board();
    Rect rect = CanvasInput::spanned(marquee.start, world);
    host_.showOverlay(LayerPath::rect(host_.camera().toView(rect)));
    // Computed afresh from the base at each step, so an item the rectangle no longer covers drops
    // out unless it was in the base.
    board->setSelection(CanvasInput::marqueeSelection(board->document().visibleItems(rect), rect, marquee.base));
}

void CanvasGestureHandler::dragLasso(Drag::Lasso& lasso, Point world) {
    auto board = host_.board();
    lasso.points.push_back(world);
    LayerPath polygon;
    polygon.moveTo(host_.camera().toView(lasso.points.front()));
    for (std::size_t i = 1; i < lasso.points.size(); ++i) polygon.lineTo(host_.camera().toView(lasso.points[i]));
    polygon.closeSubpath();
    host_.showOverlay(polygon);
    // The box only narrows the candidates; lassoSelection then tests them against the outline. The
    // points cannot be empty here, as the press adds one and this step another.
    auto box = CanvasInput::boundingBox(lasso.points);
    board->setSelection(CanvasInput::lassoSelection(board->document().visibleItems(*box), lasso.points, lasso.base));
}

void CanvasGestureHandler::mouseUp(const PointerEvent& event) {
    auto board = host_.board();
    if (!board) return;
    host_.showOverlay(LayerPath());
    // drag_ is cleared before the release handlers run, so what they call finds no drag in
    // progress.
    DragState ended = std::exchange(drag_, Drag::None{});
    if (auto* moving = std::get_if<Drag::Moving>(&ended)) {
        releaseMoving(*moving, event);
    } else if (auto* resizing = std::get_if<Drag::Resizing>(&ended)) {
        const BoardDocument& document = board->document();
        if (const CanvasItem* group = document.find(resizing->id)) {
            const CanvasItem resized = *group;
            board->live([&](Transaction& transaction) {
                // Items the resized group now fully covers become its children, but only those
                // sharing its parent; cards nested in other groups stay where they are. This
                // happens before endGesture, so it belongs to the same edit as the resize.
                for (const CanvasItem& item : document.visibleItems(resized.frame))
                    if (item.id != resized.id && item.parentID == resized.parentID && resized.frame.contains(item.frame))
                        transaction.update(item.id, [&](CanvasItem& adopted) { adopted.parentID = resized.id; });
            });
        }
        board->endGesture(std::string(CanvasTexts::resizeRegion));
    } else if (std::holds_alternative<Drag::ResizingColumns>(ended)) {
        board->endGesture(std::string(CanvasTexts::changeColumns));
        host_.animateNextChange(0.25);
        // The tidy follows the closed gesture as a change of its own. The animation request is
        // withdrawn afterwards in case the tidy changed nothing.
        board->tidyRegionSpacing();
        host_.cancelNextAnimation();
    } else if (auto* creating = std::get_if<Drag::CreatingRegion>(&ended)) {
        releaseRegion(*creating, event.world);
    } else if (auto* connecting = std::get_if<Drag::Connecting>(&ended)) {
        releaseConnector(*connecting, event.world);
    } else if (std::holds_alternative<Drag::Wheel>(ended)) {
        releaseWheel();
    }
    host_.overviewGestureEnded();
    setCursorAfterGesture();
}

void CanvasGestureHandler::releaseMoving(const Drag::Moving& moving, const PointerEvent& event) {
    auto board = host_.board();
    // A move that began has its grid drag finished before the gesture closes, so what that does
    // still falls inside the same edit. Otherwise the press was a click.
    if (moving.began) {
        finishGridDrag(moving.ids);
        board->endGesture(std::string(moving.ids.size() == 1 ? CanvasTexts::move : CanvasTexts::moveItems));
        return;
    }
    // With a modifier held, the press has already settled the selection.
    if (event.shift || event.command) return;
    // A click on one member of a multiple selection selects only it.
    auto hit = board->document().hitTest(event.world);
    if (hit && moving.ids.size() >= 2 && moving.ids.count(hit->id)) board->setSelection({hit->id});
}

void CanvasGestureHandler::releaseRegion(const Drag::CreatingRegion& creating, Point world) {
    auto board = host_.board();
    board->chooseTool(CanvasTool::select);
    Rect rect = CanvasInput::spanned(creating.start, world);
    // A rectangle too small at the current zoom makes no group, though the tool has already gone
    // back to select.
    if (!CanvasInput::drawsRegion(rect, host_.camera().zoom)) return;
    const BoardDocument& document = board->document();
    // The item count picks the colour, so groups added one after another step through the cycle.
    CanvasColor color = canvasColorCycling(static_cast<std::int64_t>(document.items().size()));
    std::optional<UUID> made;
    board->perform(std::string(CanvasTexts::addRegion), [&](Transaction& transaction) {
        made = document.createRegion(std::string(CanvasTexts::newRegion), rect, color, transaction);
    });
    if (!made || !document.find(*made)) return;
    board->setSelection({*made});
    host_.beginEditingText(*made);
}

void CanvasGestureHandler::releaseConnector(const Drag::Connecting& connecting, Point world) {
    auto board = host_.board();
    board->chooseTool(CanvasTool::select);
    auto hit = board->document().hitTest(world);
    // Releasing on empty board or on the starting item makes no connector.
    if (!hit || hit->id == connecting.from) return;
    CanvasItem line;
    line.id = UUID::random();
    line.kind = ItemKind::connector;
    line.fromID = connecting.from;
    line.toID = hit->id;
    board->perform(std::string(CanvasTexts::connect), [&](Transaction& transaction) { transaction.set(line); });
    board->setSelection({line.id});
}

void CanvasGestureHandler::releaseWheel() {
    // The action is taken while the wheel is still open, since closing comes next, and runs only
    // after the wheel is gone. Without a hovered action the release just closes the wheel.
    std::function<void()> action = host_.wheel() ? host_.wheel()->takeHoveredAction() : nullptr;
    closeWheel();
    if (action) action();
}

bool CanvasGestureHandler::openWheel(const IDSet& ids, Point viewPoint, bool tools, Point grabbedAt) {
    auto board = host_.board();
    if (!host_.wheel() || !board) return false;
    // The running gesture is cancelled only once the wheel has accepted, so a refusal leaves the
    // move going. Callers pass ids from a copy, because drag_ is replaced below.
    if (!host_.wheel()->open(ids, viewPoint, tools, grabbedAt)) return false;
    if (const auto& guide = board->services().guide) guide->record(GuideStep::convert);
    board->cancelGesture();
    drag_ = Drag::Wheel{ids};
    return true;
}

void CanvasGestureHandler::closeWheel() {
    if (host_.wheel()) host_.wheel()->close();
}

void CanvasGestureHandler::abandon() {
    auto board = host_.board();
    host_.showOverlay(LayerPath());
    DragState ended = std::exchange(drag_, Drag::None{});
    if (board) {
        auto* moving = std::get_if<Drag::Moving>(&ended);
        // Resizes open their gesture at the press, but a move only once it began, so a mere press
        // has nothing to cancel. The wheel cancelled its gesture when it opened.
        if ((moving && moving->began) || std::holds_alternative<Drag::Resizing>(ended) ||
            std::holds_alternative<Drag::ResizingColumns>(ended))
            board->cancelGesture();
    }
    if (std::holds_alternative<Drag::Wheel>(ended)) closeWheel();
    if (pinch_) endPinch(true);
    host_.overviewGestureEnded();
}

void CanvasGestureHandler::setCursorAfterGesture() {
    host_.setCursorShape(host_.spaceHeld() ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void CanvasGestureHandler::liveAnimated(double duration, const BoardDocument::EditBody& body) {
    auto board = host_.board();
    if (!board) return;
    host_.animateNextChange(duration);
    board->live(body);
    // A step that changed nothing must not animate the next, unrelated change.
    host_.cancelNextAnimation();
}

void CanvasGestureHandler::flagsChanged(Qt::KeyboardModifiers modifiers, Point location) {
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (std::holds_alternative<Drag::Wheel>(drag_)) {
        // Letting go of Shift closes the wheel without running an action, and the later mouse
        // release finds no drag to finish.
        if (!shift) {
            closeWheel();
            drag_ = Drag::None{};
            return;
        }
        host_.setWheelAlternate(alt, location);
        return;
    }
    // Pressing Shift in the middle of a move opens the wheel at once, without waiting for the
    // pointer to move. The move is copied because openWheel replaces drag_.
    if (auto* moving = std::get_if<Drag::Moving>(&drag_); moving && moving->began && shift) {
        const Drag::Moving move = *moving;
        openWheel(move.ids, location, alt, move.startWorld);
    }
}

}  // namespace tesselwick
