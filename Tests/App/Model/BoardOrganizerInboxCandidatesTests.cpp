/*
 * Checks which groups the controller offers as targets for an Inbox sort, and which of their cards
 * serve as examples. Both tests scan real files first and then move the resulting cards into
 * groups by setting their parent. One names the expected groups and cards outright. The other
 * repeats a comparison after edits, undo, redo, a rescan, a move to the trash and the removal of
 * the folder, setting the candidates against a fresh lookup by path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "SourcesFixture.h"

namespace tesselwick {
namespace {

using testing::SourcesFixture;

class BoardOrganizerInboxCandidates : public ::testing::Test, protected SourcesFixture {
protected:
    std::shared_ptr<BoardController> controller;
    std::vector<UUID> scanned;  // the scanned cards, in id order

    // Call it once per test: scanned is only ever appended to, so a second call would list the
    // first cards again.
    void openWithFiles(int count) {
        for (int i = 0; i < count; ++i) tree.file("Docs/f" + std::to_string(i) + ".txt");
        controller = openBoard();
        controller->addSources({tree.path("Docs")}, true);
        runScans();
        for (const auto& [id, item] : controller->document().items())
            if (item.kind == ItemKind::file) scanned.push_back(id);
    }
    // The group's first forty direct file cards, looked up by path, as the
    // candidates must name them.
    std::vector<SharedFileRef> byPath(const UUID& group) const {
        std::vector<SharedFileRef> refs;
        std::size_t cards = 0;
        const BoardDocument& document = controller->document();
        auto children = document.childrenByParent().find(group);
        if (children == document.childrenByParent().end()) return refs;
        for (const UUID& child : children->second) {
            const CanvasItem* item = document.find(child);
            if (!item || item->kind != ItemKind::file || cards++ == 40) continue;
            // A card without a path is treated like one whose path has no cached attributes: both
            // are left out of the result.
            auto info = item->path ? controller->infoByPath().find(*item->path) : controller->infoByPath().end();
            if (info != controller->infoByPath().end()) refs.push_back({child, info->second});
        }
        return refs;
    }
    // Compares the order as well as the content. A group missing from the candidates counts as an
    // empty list, so the check still holds after its cards have lost their attributes.
    void expectInStep(const UUID& group) const {
        const auto candidates = controller->inboxCandidates();
        auto found = candidates.find(group);
        std::vector<FileRef> expected, actual;
        for (const SharedFileRef& ref : byPath(group)) expected.push_back(ref.ref());
        if (found != candidates.end())
            for (const SharedFileRef& ref : found->second) actual.push_back(ref.ref());
        EXPECT_EQ(actual, expected);
    }
    std::vector<UUID> exampleIDs(const std::vector<SharedFileRef>& examples) const {
        std::vector<UUID> ids;
        for (const SharedFileRef& example : examples) ids.push_back(example.id);
        return ids;
    }
};

TEST_F(BoardOrganizerInboxCandidates, OpenUnprotectedGroupsGiveTheirFirstFortyDirectCards) {
    // The ranges given out below use up all of these: 45 + 2 + 2 + 1 + 2 + 1 = 53, with no card in
    // two groups.
    openWithFiles(53);
    // All regions share this frame. Which group a card belongs to is decided by its parent id
    // alone, so the overlap does not matter.
    const Rect frame{{-5000, 0}, {400, 400}};
    controller->perform("Set up", [&](Transaction& t) {
        auto region = [&](int n, std::optional<UUID> parent = std::nullopt) {
            CanvasItem made = ControllerFixture::region(n, frame);
            made.parentID = parent;
            t.set(made);
        };
        // Moves the cards at first up to, but not including, first + count; into(45, 2, 3) puts
        // scanned[45] and scanned[46] into group 3.
        auto into = [&](std::size_t first, std::size_t count, int group) {
            for (std::size_t i = first; i < first + count; ++i)
                t.update(scanned[i], [&](CanvasItem& card) { card.parentID = id(group); });
        };
        region(1);  // 45 scanned cards and a card without attributes, first by id
        into(0, 45, 1);
        t.set(ControllerFixture::file(2, frame, id(1)));
        region(3);  // collapsed
        t.update(id(3), [](CanvasItem& item) { item.isCollapsed = true; });
        into(45, 2, 3);
        region(4);  // protected, with a group inside
        // Only the outer group is marked. Group 5 inside it holds two cards and carries no mark of
        // its own, so its absence from the result shows that protection reaches down to nested
        // groups.
        t.update(id(4), [](CanvasItem& item) { item.excludesAISorting = true; });
        region(5, id(4));
        into(47, 2, 5);
        t.set(ControllerFixture::region(6, frame, RegionRole::inbox));
        into(49, 1, 6);
        region(7);  // a group whose cards sit in a row
        // The row is itself a region, so the cards are direct children of 8 and not of 7. Group 7
        // has no direct card and is not offered; the row is.
        CanvasItem row = ControllerFixture::region(8, frame, RegionRole::row);
        row.parentID = id(7);
        t.set(row);
        into(50, 2, 8);
        region(9);  // notes only
        t.set(ControllerFixture::note(10, frame, id(9)));
        region(11);  // one card, without attributes
        t.set(ControllerFixture::file(12, frame, id(11)));
        region(13);  // a card under a note: not a group
        into(52, 1, 13);
        // Changed to a note only after the card was put under it, which leaves a card whose parent
        // is not a region.
        t.update(id(13), [](CanvasItem& item) { item.kind = ItemKind::note; });
    });

    const auto candidates = controller->inboxCandidates();
    std::vector<UUID> groups;
    for (const auto& [group, examples] : candidates) groups.push_back(group);
    // Group 11 is offered although its only card has no attributes: having a direct file card is
    // enough, and its list of examples is simply empty.
    EXPECT_EQ(groups, (std::vector<UUID>{id(1), id(8), id(11)}));

    // The card without attributes takes one of the forty places.
    std::vector<UUID> first(scanned.begin(), scanned.begin() + 39);
    EXPECT_EQ(exampleIDs(candidates.at(id(1))), first);
    // Compares the attributes themselves, so an entry with the right id but another file's
    // attributes would fail.
    EXPECT_EQ(*candidates.at(id(1)).front().info, *controller->infoByPath().at(*controller->document().find(first[0])->path));
    EXPECT_EQ(exampleIDs(candidates.at(id(8))), (std::vector<UUID>{scanned[50], scanned[51]}));
    EXPECT_TRUE(candidates.at(id(11)).empty());
}

// The candidates read attributes by card id; that table must follow every
// way cards and attributes change.
TEST_F(BoardOrganizerInboxCandidates, FollowEditsUndoRedoRescansAndTrash) {
    openWithFiles(6);
    const Rect frame{{-5000, 0}, {400, 400}};
    controller->perform("Set up", [&](Transaction& t) {
        t.set(ControllerFixture::region(1, frame));
        for (const UUID& card : scanned) t.update(card, [&](CanvasItem& item) { item.parentID = id(1); });
        // A seventh card in the group, but never scanned, so the lookup by path finds six.
        t.set(ControllerFixture::file(2, frame, id(1)));  // no attributes
    });
    // The fixed counts here and below guard the comparison: without them, two empty lists would
    // agree and prove nothing.
    ASSERT_EQ(byPath(id(1)).size(), 6u);
    expectInStep(id(1));

    controller->perform("Delete", [&](Transaction& t) {
        controller->document().deleteItems({scanned[0], scanned[1]}, t);
    });
    ASSERT_EQ(byPath(id(1)).size(), 4u);
    expectInStep(id(1));
    controller->undo();
    ASSERT_EQ(byPath(id(1)).size(), 6u);
    expectInStep(id(1));
    controller->redo();
    expectInStep(id(1));
    // Brings the two deleted cards back, so that the changes on disk start from the full group.
    controller->undo();

    // Renamed on disk: the card keeps its id and takes the new path's attributes.
    std::filesystem::rename(tree.path("Docs/f2.txt"), tree.path("Docs/renamed.txt"));
    std::filesystem::remove(tree.path("Docs/f3.txt"));
    controller->rescan(sourceID(*controller, 0), false);
    runScans();
    ASSERT_NE(card(*controller, "Docs/renamed.txt"), nullptr);
    expectInStep(id(1));

    const CanvasItem* trashed = card(*controller, "Docs/f4.txt");
    ASSERT_NE(trashed, nullptr);
    // Copied before the move to the trash, because the pointer to the card must not be used once
    // the document has changed.
    const std::string trashedPath = *trashed->path;
    controller->moveToTrash({trashed->id});
    EXPECT_FALSE(controller->infoByPath().contains(trashedPath));
    expectInStep(id(1));

    // With the folder gone the attribute cache is empty, and the candidates must not hold on to
    // attributes from before.
    controller->removeSource(sourceID(*controller, 0));
    EXPECT_TRUE(controller->infoByPath().empty());
    expectInStep(id(1));
}

}  // namespace
}  // namespace tesselwick
