/*
 * Draws connectors as straight lines with an arrowhead between two items' frames, and finds the
 * connector near a point. Drawing and finding both take the line's ends from edgePoint(), so a hit
 * matches what is seen. A full updateConnectors() notes all connectors in following_, which lets
 * the version for changed items redraw just those affected. connectors_ holds one shape per drawn
 * id, and shapes that should no longer show are removed.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Canvas/CanvasView.h"
#include "Canvas/QuietTransaction.h"

namespace tesselwick {

namespace {

// Space in canvas units between an item's frame and the line's end.
constexpr double kGap = 6;
constexpr double kArrow = 12;

// In canvas units. Below zoom 0.75 the line is held at 1.5 view pixels, as with 3 units at zoom
// 0.5; above it the width stays 2 units and grows with the zoom.
double lineWidth(double zoom) { return std::max(1.5 / zoom, 2.0); }

}  // namespace

// Where the line from the centre of `r` towards `p` leaves the frame widened by kGap. For a frame
// 100 by 60 around (0, 0) and p (200, 0), t is 56 / 200 = 0.28, giving (56, 0). An axis without
// movement counts as infinite, so the other decides, and t stops at 1 so the result does not pass
// `p`.
Point CanvasView::edgePoint(const Rect& r, Point p) {
    Point c = r.center();
    Point d{p.x - c.x, p.y - c.y};
    if (d.x == 0 && d.y == 0) return c;
    double inf = std::numeric_limits<double>::infinity();
    double tx = d.x != 0 ? (r.size.width / 2 + kGap) / std::abs(d.x) : inf;
    double ty = d.y != 0 ? (r.size.height / 2 + kGap) / std::abs(d.y) : inf;
    double t = std::min({tx, ty, 1.0});
    return {c.x + d.x * t, c.y + d.y * t};
}

LayerPath CanvasView::connectorPath(const Rect& a, const Rect& b, double arrow) {
    Point start = edgePoint(a, b.center());
    Point end = edgePoint(b, a.center());
    LayerPath path;
    path.moveTo(start);
    path.lineTo(end);
    // Points back along the line; the two strokes of the arrowhead leave the end at a seventh of
    // pi to either side.
    double theta = std::atan2(end.y - start.y, end.x - start.x) + M_PI;
    for (double angle : {theta + M_PI / 7, theta - M_PI / 7}) {
        path.moveTo(end);
        path.lineTo({end.x + arrow * std::cos(angle), end.y + arrow * std::sin(angle)});
    }
    return path;
}

// Rebuilds from the whole document: the notes start over, and shapes not drawn in this pass are
// dropped.
void CanvasView::updateConnectors() {
    auto board = controller_.lock();
    if (!board) return;
    following_.connectors.startOver();
    IDSet drawn;
    {
        QuietTransaction quiet;
        for (const auto& [id, item] : board->document().items()) {
            if (item.kind != ItemKind::connector) continue;
            following_.connectors.note(id, &item);
            if (drawConnector(*board, id, item)) drawn.insert(id);
        }
        connectors_.keepOnly(drawn);
    }
}

// Only the changed connectors and those at changed items can look different.
void CanvasView::updateConnectors(const std::vector<ChangedItem>& changed) {
    auto board = controller_.lock();
    if (!board) return;
    // Without a full pass there is no record of which connectors meet which items, so one is made
    // first.
    if (!following_.connectors.isKnown()) return updateConnectors();
    const BoardDocument& document = board->document();
    std::vector<UUID> ids;
    ids.reserve(changed.size());
    for (const auto& [id, item] : changed) {
        following_.connectors.note(id, item);
        ids.push_back(id);
    }
    IDSet redraw = following_.connectors.touchedBy(ids);
    // A changed id that already has a shape is visited as well, so the shape goes when its
    // connector has left the document.
    if (!connectors_.empty())
        for (const UUID& id : ids)
            if (connectors_.contains(id)) redraw.insert(id);
    QuietTransaction quiet;
    for (const UUID& id : redraw) {
        const CanvasItem* item = document.find(id);
        if (!item || !drawConnector(*board, id, *item)) connectors_.remove(id);
    }
}

// Returns false when the connector has nothing to show: an end is unset, missing or hidden. No
// shape is asked for then, and the callers remove an old one.
bool CanvasView::drawConnector(const BoardController& board, const UUID& id, const CanvasItem& item) {
    const BoardDocument& document = board.document();
    if (item.kind != ItemKind::connector || !item.fromID || !item.toID) return false;
    const CanvasItem* from = document.find(*item.fromID);
    const CanvasItem* to = document.find(*item.toID);
    if (!from || !to || document.isHidden(from->id) || document.isHidden(to->id)) return false;
    ShapeLayer& shape = connectors_.shape(id);
    shape.setPath(connectorPath(from->frame, to->frame, kArrow));
    double factor = 1;
    LayerColor color = layerColor(palette_.connector);
    if (board.selection().count(id)) {
        color = layerColor(palette_.accent);
        factor = 1.6;
    } else if (item.color) {
        RGBColor rgb = canvasColorRGB(*item.color);
        color = LayerColor::rgb(rgb.red, rgb.green, rgb.blue);
    }
    shape.setStrokeColor(color);
    shape.setLineWidth(factor * lineWidth(camera().zoom));
    return true;
}

std::optional<UUID> CanvasView::connector(Point p) const {
    auto board = controller_.lock();
    if (!board) return std::nullopt;
    const BoardDocument& document = board->document();
    // 8 view pixels at any zoom, so 4 canvas units at zoom 2.
    double tolerance = 8 / camera().zoom;
    for (const auto& [id, item] : document.items()) {
        if (item.kind != ItemKind::connector || !item.fromID || !item.toID) continue;
        const CanvasItem* from = document.find(*item.fromID);
        const CanvasItem* to = document.find(*item.toID);
        if (!from || !to) continue;
        Point start = edgePoint(from->frame, to->frame.center());
        Point end = edgePoint(to->frame, from->frame.center());
        Point d{end.x - start.x, end.y - start.y};
        double length2 = d.x * d.x + d.y * d.y;
        Point nearest = start;
        if (length2 > 0) {
            // Projects `p` onto the line; clamping to 0 and 1 keeps the nearest point between the
            // ends. A line of no length is skipped above, leaving its start as the nearest point.
            double u = std::clamp(((p.x - start.x) * d.x + (p.y - start.y) * d.y) / length2, 0.0, 1.0);
            nearest = {start.x + d.x * u, start.y + d.y * u};
        }
        // The first connector within reach in the document's order is returned, not the closest
        // one.
        if (std::hypot(p.x - nearest.x, p.y - nearest.y) < tolerance) return id;
    }
    return std::nullopt;
}

}  // namespace tesselwick
