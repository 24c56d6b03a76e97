/*
 * Lists a board's groups, shows them, sorts them and lays their cards out in rows. The methods
 * look items up in document_, do nothing or show a failure when the item does not qualify, and
 * leave the change itself to the document. keepPreview comes before each document edit, and where
 * a change is animated, animateNextChange does too. Laying out rows by plan runs from the group's
 * file cards through reading order and rowPlans to document_.arrangeRows. The methods near the end
 * that take a name are thin passes to the document, some returning its Edit to the caller.
 */
#include <algorithm>
#include <functional>
#include <map>

#include "Foundation/DateFormatter.h"
#include "Foundation/TextOrder.h"
#include "Model/BoardController.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {

namespace {

// Reading order over items already in id order, so ties keep id order.
void sortInReadingOrder(std::vector<CanvasItem>& items) {
    std::stable_sort(items.begin(), items.end(), BoardDocument::readsBefore);
}

// An empty text counts as no title, the same as a missing one. The result is a copy, so it stays
// usable after the item is edited.
std::string titleOr(const CanvasItem& item, std::string_view fallback) {
    return item.text && !item.text->empty() ? *item.text : std::string(fallback);
}

}  // namespace

std::string_view BoardController::title(RowPlan plan) {
    switch (plan) {
        case RowPlan::oneRow: return BoardControllerTexts::oneRow;
        case RowPlan::byKind: return BoardControllerTexts::rowsByKind;
        case RowPlan::byMonth: return BoardControllerTexts::rowsByMonth;
    }
    // Reached only by a value outside the enumerators, which then reads as one row.
    return BoardControllerTexts::oneRow;
}

// Views read groupsRevision to learn when to call this again.
std::vector<CanvasItem> BoardController::groups() const {
    // The known regions rather than every item: a board holds few regions among many cards.
    std::vector<CanvasItem> found;
    for (const UUID& id : knownGroups_) {
        const CanvasItem* item = document_.find(id);
        // Regions nested in another region and the inbox are left out, and so are known ids that
        // the document no longer finds.
        if (item && item->kind == ItemKind::region && !item->parentID && item->role != RegionRole::inbox) {
            found.push_back(*item);
        }
    }
    sortInReadingOrder(found);
    return found;
}

void BoardController::showGroup(const UUID& id) {
    const CanvasItem* item = document_.find(id);
    if (!item) return;
    // The frame is copied out first, so the zoom does not lean on the item pointer after the
    // selection has changed.
    Rect frame = item->frame;
    setSelection({id});
    if (auto view = canvas()) view->zoom(frame.insetBy(-60, -80), true, 1);
}

void BoardController::focusInbox() {
    std::optional<CanvasItem> inbox = document_.inbox();
    if (!inbox) return;
    setSelection({inbox->id});
    if (auto view = canvas()) view->zoom(inbox->frame, true, 1);
}

void BoardController::sortGroup(const UUID& id, GroupSort sort) {
    if (!document_.isGridRegion(id)) {
        showFailure(std::string(BoardControllerTexts::onlyCardGroupsSort));
        return;
    }
    std::vector<GroupSortEntry> entries;
    // Relies on the document holding each id that gridOrder returns. A card without cached
    // attributes still gets an entry, with empty info.
    for (const UUID& card : document_.gridOrder(id)) entries.push_back({card, info(*document_.find(card))});
    std::vector<UUID> sorted = order(sort, entries);
    // Asked for ahead of the edit, because it applies to the change that comes next.
    animateNextChange();
    keepPreview();
    document_.perform(std::string(BoardControllerTexts::sortBy) + std::string(tesselwick::title(sort)), true,
                      [&](Transaction& transaction) { document_.repackGrid(id, sorted, {}, transaction); });
}

void BoardController::setAISortingExcluded(bool on, const UUID& id) {
    const CanvasItem* item = document_.find(id);
    if (!item || item->kind != ItemKind::region || item->role == RegionRole::inbox) return;
    // Taken as its own string now, because the notice that uses it is shown after the edit.
    std::string groupTitle = titleOr(*item, BoardControllerTexts::group);
    // A running organize is cancelled before the flag changes, so it does not carry on with the
    // old setting.
    if (organizeState.get().isRunning()) cancelOrganize();
    keepPreview();
    document_.perform(std::string(on ? BoardControllerTexts::protectGroup : BoardControllerTexts::allowAISorting), true,
                      [&](Transaction& transaction) {
                          transaction.update(id, [&](CanvasItem& changed) {
                              // Allowing leaves no flag behind, not a false one.
                              changed.excludesAISorting = on ? std::optional(true) : std::nullopt;
                          });
                      });
    show(on ? BoardControllerTexts::staysOutOfAISorting(groupTitle) : BoardControllerTexts::aiSortingAllowed(groupTitle));
}

void BoardController::arrangeRows(const UUID& id, RowPlan plan) {
    const CanvasItem* group = document_.find(id);
    if (!group || group->kind != ItemKind::region) return;
    std::string groupTitle = titleOr(*group, BoardControllerTexts::untitled);

    std::vector<CanvasItem> cards;
    // Descendants rather than children, so cards already sitting in rows are gathered too; the row
    // regions themselves are skipped by the kind check.
    for (const UUID& descendant : document_.descendants(id)) {
        const CanvasItem* item = document_.find(descendant);
        if (item && item->kind == ItemKind::file) cards.push_back(*item);
    }
    // Sorting by id first makes the result independent of the order descendants come in: two cards
    // that tie in reading order end up in id order.
    std::sort(cards.begin(), cards.end(), [](const CanvasItem& a, const CanvasItem& b) { return a.id < b.id; });
    sortInReadingOrder(cards);
    std::vector<UUID> ordered;
    for (const CanvasItem& card : cards) ordered.push_back(card.id);

    // A group without file cards gives one empty row for oneRow and no rows at all for the other
    // two plans.
    std::vector<BoardDocument::RowPlan> rows = rowPlans(ordered, plan);
    // Comes before the edit, so the checkpoint holds the arrangement as it was.
    checkpoint(BoardControllerTexts::beforeRows(lowercased(title(plan)), groupTitle),
               std::string(BoardControllerTexts::you));
    keepPreview();
    animateNextChange();
    document_.arrangeRows(id, rows, std::string(title(plan)));
}

// Cards are dealt into rows one after another, so each row keeps the order of the list passed in.
// The document must hold each of those ids when the plan is byKind or byMonth, since the lookups
// are not checked.
std::vector<BoardDocument::RowPlan> BoardController::rowPlans(const std::vector<UUID>& cards, RowPlan plan) const {
    if (plan == RowPlan::oneRow) return {{"", cards}};
    std::vector<BoardDocument::RowPlan> rows;
    if (plan == RowPlan::byKind) {
        std::map<FileCategory, std::vector<UUID>> byCategory;
        for (const UUID& card : cards) {
            std::optional<FileInfo> cached = info(*document_.find(card));
            // A card with no cached attributes is filed under other rather than dropped.
            byCategory[cached ? cached->category : FileCategory::other].push_back(card);
        }
        // Rows follow the order of kAllFileCategories, and categories without cards make no row. A
        // category missing from that list would leave its cards out of the plan.
        for (FileCategory category : kAllFileCategories) {
            auto found = byCategory.find(category);
            if (found != byCategory.end()) rows.push_back({std::string(displayName(category)), found->second});
        }
        return rows;
    }
    // Newest month first; undated cards last.
    std::map<Date, std::vector<UUID>, std::greater<>> byMonth;
    std::vector<UUID> undated;
    for (const UUID& card : cards) {
        std::optional<FileInfo> cached = info(*document_.find(card));
        if (cached && cached->modified) {
            // The start of the month is the key, so files modified on 3 May and 28 May share a
            // row, and one from 2 June lands in the row above it.
            byMonth[services_.calendar.startOfMonth(*cached->modified)].push_back(card);
        } else {
            undated.push_back(card);
        }
    }
    DateFormatter monthTitle(services_.calendar, BoardControllerTexts::monthTemplate);
    for (const auto& [month, members] : byMonth) rows.push_back({monthTitle.string(month), members});
    if (!undated.empty()) rows.push_back({std::string(BoardControllerTexts::undated), undated});
    return rows;
}

void BoardController::addRow(const UUID& id) {
    keepPreview();
    animateNextChange();
    std::optional<UUID> row = document_.addRow(id, std::string(BoardControllerTexts::newRow));
    // No row was made, so the selection stays and no text editing starts.
    if (!row) return;
    setSelection({*row});
    if (auto view = canvas()) view->beginEditingText(*row);
}

void BoardController::flattenRows(const UUID& id) {
    keepPreview();
    animateNextChange();
    document_.flattenRows(id);
}

Edit BoardController::moveCards(const std::vector<UUID>& ids, const UUID& target, std::string name) {
    keepPreview();
    return document_.moveCards(ids, target, std::move(name));
}

std::optional<UUID> BoardController::makeGroup(std::string title, const std::vector<UUID>& ids,
                                               std::optional<CanvasColor> color, std::string name) {
    keepPreview();
    return document_.makeGroup(std::move(title), ids, color, std::move(name));
}

Edit BoardController::reorderCards(const UUID& region, const std::vector<UUID>& leading, std::string name) {
    keepPreview();
    return document_.reorderCards(region, leading, std::move(name));
}

Edit BoardController::arrangeGroups(const std::vector<UUID>& leading, std::optional<int> perRow,
                                   std::string name) {
    keepPreview();
    return document_.arrangeGroups(leading, perRow, std::move(name));
}

// Takes rows the caller has already worked out. Unlike the overload with a RowPlan, it sets no
// checkpoint and asks for no animation.
Edit BoardController::arrangeRows(const UUID& group, const std::vector<BoardDocument::RowPlan>& rows,
                                  std::string name) {
    keepPreview();
    return document_.arrangeRows(group, rows, std::move(name));
}

}  // namespace tesselwick
