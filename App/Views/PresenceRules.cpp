/*
 * Turns state values into what the window shows: which view fills it, whether the search panel or
 * the empty board appears, and the title, symbol and key of a tool. The functions keep no state
 * and leave their inputs unchanged, so callers can ask again after any change. Those that take a
 * floating-point number deal with unusable values before they round. The overload that takes a
 * board reads its published values and passes them to the plain one.
 */
#include "Views/PresenceRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Foundation/TextTrimming.h"
#include "Model/BoardController.h"

namespace tesselwick::PresenceRules {

Detail detail(bool boardOpen, bool storeFailed) {
    // An open board wins even when storeFailed is set; the failure shows only while no board is
    // open.
    if (boardOpen) return Detail::board;
    return storeFailed ? Detail::error : Detail::empty;
}

bool showsSearchPanel(const std::string& searchText, bool filterActive, bool similarShown, bool scoped) {
    return !trimmingSpacesAndTabs(searchText).empty() || filterActive || similarShown || scoped;
}

bool showsSearchPanel(const BoardController& board) {
    return showsSearchPanel(board.searchText.get(), board.filter.get().isActive(),
                            board.similarSource.get().has_value(), board.searchScope.get().has_value());
}

std::optional<UUID> searchSubmitTarget(const std::vector<UUID>& names, const std::vector<UUID>& contents,
                                       const std::vector<UUID>& related) {
    for (const auto* list : {&names, &contents, &related})
        if (!list->empty()) return list->front();
    return std::nullopt;
}

// A record with sources keeps this false even while boardIsEmpty is true.
bool showsEmptyBoard(bool boardIsEmpty, const BoardRecord& record) { return boardIsEmpty && record.sources.empty(); }

std::optional<std::string> statusText(const std::optional<std::string>& scan,
                                      const std::optional<std::string>& indexing) {
    return scan ? scan : indexing;
}

QString inboxText(std::int64_t count) {
    if (count == 1) return "1 new file in the Inbox";
    return QString::number(count) + " new files in the Inbox";
}

QString zoomPercent(double zoom) {
    // NaN and the infinities read as 100%. Otherwise a zoom of 0.666 gives 66.6 and so "67%".
    const double clamped = std::isfinite(zoom) ? std::clamp(zoom, Camera::zoomRange.lower, Camera::zoomRange.upper)
                                               : 1.0;
    return QString::number(static_cast<long long>(std::round(clamped * 100))) + "%";
}

std::optional<Camera> zoomedAboutCentre(const Camera& camera, Point centre, double factor) {
    const double z = camera.zoom;
    if (!std::isfinite(factor) || !(factor > 0) || !std::isfinite(z) || !(z > 0) || !centre.isFinite())
        return std::nullopt;
    // zoomBy works on a copy, so the caller's camera stays as it was when the result is refused
    // below for an origin that is not finite.
    Camera moved = camera;
    moved.zoomBy(factor, centre);
    if (!moved.origin.isFinite()) return std::nullopt;
    return moved;
}

int progressValue(double progress, int scale) {
    // NaN is caught first because clamp would pass it through and rounding it gives no usable
    // integer; the infinities clamp to an end. With a scale of 1000, 0.25 gives 250 and 1.7 gives
    // 1000.
    const double clamped = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    return static_cast<int>(std::lround(clamped * scale));
}

bool mayRename(const std::string& name) { return !trimmingWhitespaceAndNewlines(name).empty(); }

std::string toolTitle(CanvasTool tool) {
    // There is no default, so a compiler can warn when a new tool lacks a title; the empty return
    // below serves values outside the enumeration.
    switch (tool) {
    case CanvasTool::select: return "Select";
    case CanvasTool::hand: return "Hand";
    case CanvasTool::lasso: return "Lasso";
    case CanvasTool::region: return "Region";
    case CanvasTool::note: return "Sticky Note";
    case CanvasTool::text: return "Text";
    case CanvasTool::connector: return "Connector";
    }
    return {};
}

std::string toolSymbol(CanvasTool tool) {
    switch (tool) {
    case CanvasTool::select: return "cursorarrow";
    case CanvasTool::hand: return "hand.raised";
    case CanvasTool::lasso: return "lasso";
    case CanvasTool::region: return "rectangle.dashed";
    case CanvasTool::note: return "note.text";
    case CanvasTool::text: return "textformat";
    case CanvasTool::connector: return "arrow.up.right";
    }
    return {};
}

char toolKey(CanvasTool tool) {
    switch (tool) {
    case CanvasTool::select: return 'v';
    case CanvasTool::hand: return 'h';
    case CanvasTool::lasso: return 'l';
    case CanvasTool::region: return 'r';
    case CanvasTool::note: return 'n';
    case CanvasTool::text: return 't';
    case CanvasTool::connector: return 'c';
    }
    return ' ';
}

std::string toolHelp(CanvasTool tool) {
    // The cast to unsigned char keeps the argument in toupper's range, and the cast back turns its
    // int result into a character to append.
    return toolTitle(tool) + " (" + static_cast<char>(std::toupper(static_cast<unsigned char>(toolKey(tool)))) + ")";
}

}  // namespace tesselwick::PresenceRules
