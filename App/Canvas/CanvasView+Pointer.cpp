#include <QCursor>
#include <QMouseEvent>
#include <utility>

#include "Canvas/CanvasInput.h"
#include "Canvas/CanvasTexts.h"
#include "Canvas/CanvasView.h"
#include "Canvas/QuietTransaction.h"
#include "Model/GuidePort.h"

namespace tesselwick {

namespace {

IDSet toggled(IDSet selection, const UUID& id) {
    if (!selection.erase(id)) selection.insert(id);
    return selection;
}

// The middle, back, forward and further buttons pan; the right one opens the menu.
bool isOtherButton(Qt::MouseButton button) { return button != Qt::LeftButton && button != Qt::RightButton; }

}  // namespace

CanvasView::PointerEvent CanvasView::pointerEvent(const QMouseEvent& event) const {
    Point view{event.position().x(), event.position().y()};
    Qt::KeyboardModifiers modifiers = event.modifiers();
    return PointerEvent{view, camera.toWorld(view), modifiers.testFlag(Qt::ShiftModifier),
                        modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::AltModifier)};
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        mouseDown(pointerEvent(*event), 1);
    } else if (isOtherButton(event->button())) {
        drag = Drag::Panning{pointerEvent(*event).view};
    } else {
        LayerView::mousePressEvent(event);
    }
}

// Qt reports the second press of a double click here; a third quick press
// arrives as a plain press again.
void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        mouseDown(pointerEvent(*event), 2);
    else
        mousePressEvent(event);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    Qt::MouseButtons pressed = event->buttons() & ~Qt::MouseButtons(Qt::RightButton);
    if (pressed)
        mouseDragged(pointerEvent(*event));
    else if (isActiveWindow())
        mouseMoved(pointerEvent(*event).view);
    else
        LayerView::mouseMoveEvent(event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        mouseUp(pointerEvent(*event));
    else if (isOtherButton(event->button()))
        drag = Drag::None{};
    else
        LayerView::mouseReleaseEvent(event);
}

void CanvasView::mouseDown(const PointerEvent& event, int clickCount) {
    auto board = controller.lock();
    if (!board) return;
    endTextEditing();
    if (hoveredID)
        if (auto found = layersByID.find(*hoveredID); found != layersByID.end()) found->second->endScrub();
    setFocus(Qt::MouseFocusReason);
    if (spaceHeld || board->tool.get() == CanvasTool::hand) {
        spaceUsedForPan = true;
        drag = Drag::Panning{event.view};
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (clickCount == 2) {
        handleDoubleClick(event.world);
        return;
    }
    switch (board->tool.get()) {
        case CanvasTool::lasso:
            drag = Drag::Lasso{{event.world}, event.shift ? board->selection() : IDSet{}};
            break;
        case CanvasTool::region:
            drag = Drag::CreatingRegion{event.world};
            break;
        case CanvasTool::note:
        case CanvasTool::text: {
            ItemKind kind = board->tool.get() == CanvasTool::note ? ItemKind::note : ItemKind::label;
            createTextItem(kind, event.world);
            board->chooseTool(CanvasTool::select);
            break;
        }
        case CanvasTool::connector:
            if (auto hit = board->document().hitTest(event.world)) drag = Drag::Connecting{hit->id, event.world};
            break;
        case CanvasTool::select:
        case CanvasTool::hand:
            pressWithSelectTool(event);
            break;
    }
}

void CanvasView::pressWithSelectTool(const PointerEvent& event) {
    auto board = controller.lock();
    const BoardDocument& document = board->document();
    const Point world = event.world;
    if (auto edge = columnEdge(world)) {
        if (const CanvasItem* group = document.find(edge->id)) {
            board->keepPreview();
            board->beginGesture();
            drag = Drag::ResizingColumns{edge->id, edge->anchorRight, group->frame, world};
            return;
        }
    }
    for (const UUID& id : board->selection()) {
        const CanvasItem* item = document.find(id);
        if (!item || item->kind != ItemKind::region || item->isCollapsed || document.isGridRegion(id)) continue;
        if (!CanvasInput::onResizeHandle(item->frame, world, camera.zoom)) continue;
        board->keepPreview();
        board->beginGesture();
        drag = Drag::Resizing{id, item->frame, world};
        return;
    }
    std::optional<CanvasItem> target;
    if (auto header = regionHeader(world)) {
        auto chevron = ItemLayer::chevronRect(*header, camera.zoom, currentTitleSpace(*header));
        if (chevron && chevron->contains(world)) {
            board->toggleCollapse(IDSet{header->id});
            return;
        }
        target = header;
    } else {
        target = document.hitTest(world);
        // Pressing inside an unselected open group starts a marquee.
        if (target && target->kind == ItemKind::region && !target->isCollapsed && !board->selection().count(target->id))
            target.reset();
    }
    if (!target) {
        if (auto line = connector(world)) {
            board->setSelection(event.shift ? toggled(board->selection(), *line) : IDSet{*line});
            return;
        }
    }
    if (target && !event.shift && !event.command)
        if (auto group = document.selectedGroup(target->id, board->selection()))
            if (const CanvasItem* grabbed = document.find(*group)) target = *grabbed;
    if (target) {
        IDSet selection = board->selection();
        if (event.shift || event.command) {
            selection = toggled(std::move(selection), target->id);
            board->setSelection(selection);
            if (!selection.count(target->id)) return;
        } else if (!selection.count(target->id)) {
            selection = {target->id};
            board->setSelection(selection);
        }
        drag = Drag::Moving{selection, world, world, false};
        return;
    }
    IDSet base = event.shift ? board->selection() : IDSet{};
    if (!event.shift) board->setSelection({});
    if (event.option)
        drag = Drag::Lasso{{world}, base};
    else
        drag = Drag::Marquee{world, base};
}

void CanvasView::mouseDragged(const PointerEvent& event) {
    auto board = controller.lock();
    if (!board) return;
    const BoardDocument& document = board->document();
    const Point world = event.world;
    if (auto* panning = std::get_if<Drag::Panning>(&drag)) {
        Camera moved = camera;
        moved.origin.x -= (event.view.x - panning->last.x) / camera.zoom;
        moved.origin.y -= (event.view.y - panning->last.y) / camera.zoom;
        panning->last = event.view;
        setCamera(moved, true);
    } else if (auto* moving = std::get_if<Drag::Moving>(&drag)) {
        if (!dragMoving(*moving, event)) return;
    } else if (auto* marquee = std::get_if<Drag::Marquee>(&drag)) {
        dragMarquee(*marquee, world);
    } else if (auto* lasso = std::get_if<Drag::Lasso>(&drag)) {
        dragLasso(*lasso, world);
    } else if (auto* creating = std::get_if<Drag::CreatingRegion>(&drag)) {
        showOverlay(LayerPath::roundedRect(camera.toView(CanvasInput::spanned(creating->start, world)), 12));
    } else if (auto* connecting = std::get_if<Drag::Connecting>(&drag)) {
        const CanvasItem* from = document.find(connecting->from);
        if (!from) return;
        LayerPath line;
        line.moveTo(camera.toView(from->frame.center()));
        line.lineTo(event.view);
        showOverlay(line);
        connecting->current = world;
    } else if (auto* resizing = std::get_if<Drag::Resizing>(&drag)) {
        Size size = CanvasInput::resizedSize(resizing->startFrame, resizing->startWorld, world);
        UUID id = resizing->id;
        board->live([&](Transaction& transaction) {
            transaction.update(id, [&](CanvasItem& item) { item.frame.size = size; });
        });
    } else if (auto* columns = std::get_if<Drag::ResizingColumns>(&drag)) {
        if (const CanvasItem* group = document.find(columns->id)) {
            double width = CanvasInput::trialWidth(columns->startFrame, columns->startWorld.x, world.x,
                                                   columns->anchorRight);
            int n = document.gridColumns(width, columns->id);
            if (n != BoardDocument::gridColumns(*group)) {
                Drag::ResizingColumns step = *columns;
                liveAnimated(0.2, [&](Transaction& transaction) {
                    document.setGridColumns(step.id, n, step.anchorRight, transaction);
                });
            }
        }
    } else if (std::holds_alternative<Drag::Wheel>(drag)) {
        if (wheel) {
            wheel->track(event.view);
            wheel->placeGhost(event.view);
        }
    }
    lastMouseWorld = world;
}

// False when the step ended early: below the threshold, in the wheel or in a drag-out.
bool CanvasView::dragMoving(Drag::Moving& moving, const PointerEvent& event) {
    auto board = controller.lock();
    const BoardDocument& document = board->document();
    if (!moving.began && !CanvasInput::startsMove(moving.startWorld, event.world, camera.zoom)) return false;
    const IDSet ids = moving.ids;
    if (!moving.began) {
        board->keepPreview();
        board->beginGesture();
        board->live([&](Transaction& transaction) { document.bringToFront(ids, transaction); });
        beginGridDrag(ids);
    }
    if (event.shift && openWheel(ids, event.view, event.option, moving.startWorld)) return false;
    bool inside = Rect(0, 0, width(), height()).contains(event.view);
    if (inside || board->fileURLs(ids).empty()) {
        Size offset{event.world.x - moving.lastWorld.x, event.world.y - moving.lastWorld.y};
        moveDragged(ids, offset, event.world);
        moving.lastWorld = event.world;
        moving.began = true;
        return true;
    }
    board->cancelGesture();
    drag = Drag::None{};
    beginFileDrag(ids, event.view);
    return false;
}

void CanvasView::dragMarquee(const Drag::Marquee& marquee, Point world) {
    auto board = controller.lock();
    Rect rect = CanvasInput::spanned(marquee.start, world);
    showOverlay(LayerPath::rect(camera.toView(rect)));
    board->setSelection(CanvasInput::marqueeSelection(board->document().visibleItems(rect), rect, marquee.base));
}

void CanvasView::dragLasso(Drag::Lasso& lasso, Point world) {
    auto board = controller.lock();
    lasso.points.push_back(world);
    LayerPath polygon;
    polygon.moveTo(camera.toView(lasso.points.front()));
    for (std::size_t i = 1; i < lasso.points.size(); ++i) polygon.lineTo(camera.toView(lasso.points[i]));
    polygon.closeSubpath();
    showOverlay(polygon);
    auto box = CanvasInput::boundingBox(lasso.points);
    board->setSelection(CanvasInput::lassoSelection(board->document().visibleItems(*box), lasso.points, lasso.base));
}

void CanvasView::mouseUp(const PointerEvent& event) {
    auto board = controller.lock();
    if (!board) return;
    showOverlay(LayerPath());
    DragState ended = std::exchange(drag, Drag::None{});
    if (auto* moving = std::get_if<Drag::Moving>(&ended)) {
        releaseMoving(*moving, event);
    } else if (auto* resizing = std::get_if<Drag::Resizing>(&ended)) {
        const BoardDocument& document = board->document();
        if (const CanvasItem* group = document.find(resizing->id)) {
            const CanvasItem resized = *group;
            board->live([&](Transaction& transaction) {
                for (const CanvasItem& item : document.visibleItems(resized.frame))
                    if (item.id != resized.id && item.parentID == resized.parentID && resized.frame.contains(item.frame))
                        transaction.update(item.id, [&](CanvasItem& adopted) { adopted.parentID = resized.id; });
            });
        }
        board->endGesture(std::string(CanvasTexts::resizeRegion));
    } else if (std::holds_alternative<Drag::ResizingColumns>(ended)) {
        board->endGesture(std::string(CanvasTexts::changeColumns));
        animateNextChange(0.25);
        board->tidyRegionSpacing();
        animateNext = false;
    } else if (auto* creating = std::get_if<Drag::CreatingRegion>(&ended)) {
        releaseRegion(*creating, event.world);
    } else if (auto* connecting = std::get_if<Drag::Connecting>(&ended)) {
        releaseConnector(*connecting, event.world);
    } else if (std::holds_alternative<Drag::Wheel>(ended)) {
        releaseWheel();
    }
    overviewGestureEnded();
    setCursorAfterGesture();
}

void CanvasView::releaseMoving(const Drag::Moving& moving, const PointerEvent& event) {
    auto board = controller.lock();
    if (moving.began) {
        finishGridDrag(moving.ids);
        board->endGesture(std::string(moving.ids.size() == 1 ? CanvasTexts::move : CanvasTexts::moveItems));
        return;
    }
    if (event.shift || event.command) return;
    // A click on one member of a multiple selection selects only it.
    auto hit = board->document().hitTest(event.world);
    if (hit && moving.ids.size() >= 2 && moving.ids.count(hit->id)) board->setSelection({hit->id});
}

void CanvasView::releaseRegion(const Drag::CreatingRegion& creating, Point world) {
    auto board = controller.lock();
    board->chooseTool(CanvasTool::select);
    Rect rect = CanvasInput::spanned(creating.start, world);
    if (!CanvasInput::drawsRegion(rect, camera.zoom)) return;
    const BoardDocument& document = board->document();
    CanvasColor color = canvasColorCycling(static_cast<std::int64_t>(document.items().size()));
    std::optional<UUID> made;
    board->perform(std::string(CanvasTexts::addRegion), [&](Transaction& transaction) {
        made = document.createRegion(std::string(CanvasTexts::newRegion), rect, color, transaction);
    });
    if (!made || !document.find(*made)) return;
    board->setSelection({*made});
    beginEditingText(*made);
}

void CanvasView::releaseConnector(const Drag::Connecting& connecting, Point world) {
    auto board = controller.lock();
    board->chooseTool(CanvasTool::select);
    auto hit = board->document().hitTest(world);
    if (!hit || hit->id == connecting.from) return;
    CanvasItem line;
    line.id = UUID::random();
    line.kind = ItemKind::connector;
    line.fromID = connecting.from;
    line.toID = hit->id;
    board->perform(std::string(CanvasTexts::connect), [&](Transaction& transaction) { transaction.set(line); });
    board->setSelection({line.id});
}

void CanvasView::releaseWheel() {
    std::function<void()> action = wheel ? wheel->takeHoveredAction() : nullptr;
    closeWheel();
    if (action) action();
}

bool CanvasView::openWheel(const IDSet& ids, Point viewPoint, bool tools, Point grabbedAt) {
    auto board = controller.lock();
    if (!wheel || !board) return false;
    if (!wheel->open(ids, viewPoint, tools, grabbedAt)) return false;
    if (const auto& guide = board->services().guide) guide->record(GuideStep::convert);
    board->cancelGesture();
    drag = Drag::Wheel{ids};
    return true;
}

void CanvasView::closeWheel() {
    if (wheel) wheel->close();
}

void CanvasView::abandonGestures() {
    auto board = controller.lock();
    showOverlay(LayerPath());
    DragState ended = std::exchange(drag, Drag::None{});
    if (board) {
        auto* moving = std::get_if<Drag::Moving>(&ended);
        if ((moving && moving->began) || std::holds_alternative<Drag::Resizing>(ended) ||
            std::holds_alternative<Drag::ResizingColumns>(ended))
            board->cancelGesture();
    }
    if (std::holds_alternative<Drag::Wheel>(ended)) closeWheel();
    if (pinch) endPinch(true);
    overviewGestureEnded();
}

void CanvasView::showOverlay(const LayerPath& path) {
    QuietTransaction quiet;
    overlay->setPath(path);
}

void CanvasView::setCursorAfterGesture() { setCursor(spaceHeld ? Qt::OpenHandCursor : Qt::ArrowCursor); }

void CanvasView::liveAnimated(double duration, const BoardDocument::EditBody& body) {
    auto board = controller.lock();
    if (!board) return;
    animateNextChange(duration);
    board->live(body);
    // A step that changed nothing must not animate the next, unrelated change.
    animateNext = false;
}

}  // namespace tesselwick
