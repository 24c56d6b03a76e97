/*
 * Checks the edits that move cards between regions in bulk: filing the Inbox into existing and new
 * groups, and applying a computed layout that replaces generated regions. Boards are built by hand
 * from fixtures, one edit is made, and the document is then read back by id, often followed by an
 * undo that must restore the earlier items. The last test of each half runs on real files, from
 * folder scan through sync plan to the board. Two rules recur: new regions must not land on items
 * that stay, and a region goes only when nothing keeps it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Canvas/BoardDocument.h"
#include "Core/Canvas/BoardFixtures.h"
#include "Core/Files/FixtureTree.h"
#include "Files/FolderScanner.h"
#include "Layout/GroupLayout.h"
#include "Platform/LocalFileInfoReader.h"

namespace tesselwick {
namespace {

using namespace testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The role is what makes this region the Inbox; the title alone would not. The z of −1000 matches
// what the tests expect of newly made regions.
CanvasItem inboxItem(Rect frame) {
    CanvasItem box = CanvasItem::region("Inbox", frame, CanvasColor::orange);
    box.role = RegionRole::inbox;
    box.z = -1000;
    return box;
}

// Makes a region that a layout may remove once its cards are placed elsewhere, unlike those from
// regionItem, which stay even when emptied.
CanvasItem generatedRegion(Rect frame, std::optional<UUID> parent = std::nullopt) {
    CanvasItem region = CanvasItem::region("Generated", frame, CanvasColor::green, true);
    region.parentID = parent;
    return region;
}

// A note is no file card, so the layouts here give it no origin. That makes it the child that
// holds a generated region in place.
CanvasItem noteItem(double x, double y, std::optional<UUID> parent) {
    CanvasItem note;
    note.id = UUID::random();
    note.kind = ItemKind::note;
    note.frame = Rect(x, y, 200, 180);
    note.text = "note";
    note.parentID = parent;
    return note;
}

// The regions that an edit created.
std::vector<CanvasItem> created(const Edit& edit) {
    std::vector<CanvasItem> items;
    // An entry with an after but no before is an added item; moved items have both and removed
    // ones have no after.
    for (const auto& [id, change] : edit.changes)
        if (!change.before && change.after && change.after->kind == ItemKind::region) items.push_back(*change.after);
    return items;
}

TEST(FileInbox, RemovesAnInboxWithNoChildren) {
    CanvasItem box = inboxItem(Rect(0, 0, 704, 104));
    BoardDocument document({box});

    Edit edit = document.fileInbox({}, {}, "Sort Inbox", {});

    // The single change is the removal of the Inbox itself, which happens even though nothing was
    // assigned.
    EXPECT_EQ(edit.size(), 1u);
    EXPECT_EQ(document.find(box.id), nullptr);
    EXPECT_EQ(document.undoName(), "Sort Inbox");
}

TEST(FileInbox, InboxGoesOnlyWhenEveryCardLeavesIt) {
    // The second pass leaves b unassigned. One remaining card is enough to keep the Inbox, and
    // that card is then the only one inboxFiles reports.
    for (bool fileAll : {true, false}) {
        CanvasItem box = inboxItem(Rect(0, 0, 704, 400));
        CanvasItem a = card(32, 72, box.id), b = card(252, 72, box.id);
        CanvasItem group = regionItem(Rect(1000, 0, 484, 104));
        BoardDocument document({box, a, b, group});
        BoardDocument::Assignments assignments{{a.id, group.id}};
        if (fileAll) assignments[b.id] = group.id;

        document.fileInbox(assignments, {}, "Sort Inbox", {});

        EXPECT_EQ(document.find(a.id)->parentID, group.id);
        EXPECT_EQ(document.find(box.id) == nullptr, fileAll);
        EXPECT_EQ(document.inboxFiles().size(), fileAll ? 0u : 1u);
    }
}

TEST(FileInbox, NewGroupsStartRightOfWhatStays) {
    // The Inbox reaches to −1296, further right than the staying card's edge at −1768, so counting
    // it by mistake would shift the expected origin.
    CanvasItem box = inboxItem(Rect(-2000, 50, 704, 600));
    CanvasItem staying = card(-1968, 122, box.id);
    CanvasItem assigned = card(-1748, 122, box.id);
    CanvasItem both = card(-1528, 122, box.id);
    CanvasItem group = regionItem(Rect(-5000, 0, 484, 104));  // left of everything
    CanvasItem wire = connectorItem(staying.id, group.id);
    wire.frame = Rect(5000, 5000, 10, 10);  // connectors never count
    BoardDocument document({box, staying, assigned, both, group, wire});
    // Membership in a new group does not stop a card from counting as staying; only a key in the
    // assignments does. So `staying` counts although it moves into Fresh as well.
    std::vector<LayoutGroup> newGroups{{"Fresh", {staying.id, both.id}, std::nullopt}};

    Edit edit = document.fileInbox({{assigned.id, group.id}, {both.id, group.id}}, newGroups, "Sort Inbox", {});

    std::vector<CanvasItem> regions = created(edit);
    ASSERT_EQ(regions.size(), 1u);
    const CanvasItem& fresh = regions[0];
    // Right of the group and of the staying card; the Inbox and the assigned
    // cards take no part, `both` is a key of the assignments.
    Rect counted = group.frame.united(staying.frame);
    // The union runs from −5000 to −1768 and starts at y 0, so the new region belongs at (−1648,
    // 0).
    EXPECT_EQ(fresh.frame.origin, (Point{counted.maxX() + 120, counted.minY()}));
    EXPECT_EQ(fresh.text, "Fresh");
    EXPECT_EQ(fresh.z, -1000);
    EXPECT_TRUE(fresh.isGenerated);
    EXPECT_FALSE(fresh.parentID.has_value());
    EXPECT_FALSE(fresh.subtitle.has_value());
    // Appended to the group first, then moved into the new one.
    EXPECT_EQ(document.find(both.id)->parentID, fresh.id);
    EXPECT_TRUE(fresh.frame.contains(document.find(both.id)->frame));
    EXPECT_EQ(document.find(assigned.id)->parentID, group.id);
    EXPECT_EQ(document.find(box.id), nullptr);

    // A single undo has to bring back the Inbox, return each moved card with all its fields, and
    // drop the new region, so filing must be recorded as one edit.
    document.undo();
    EXPECT_EQ(document.find(box.id)->frame, box.frame);
    EXPECT_EQ(*document.find(both.id), both);
    EXPECT_EQ(document.find(fresh.id), nullptr);
}

TEST(FileInbox, NewGroupsStartAtTheOriginWhenNothingCounts) {
    CanvasItem box = inboxItem(Rect(-2000, 50, 704, 400));
    CanvasItem a = card(-1968, 122, box.id);
    for (bool assigned : {false, true}) {
        BoardDocument document({box, a});
        BoardDocument::Assignments assignments;
        // Being a key is enough to take the card out of the count, even though the destination
        // does not exist. Nothing is left to measure from, and the region starts at (0, 0).
        if (assigned) assignments[a.id] = UUID::random();  // a destination that is gone

        Edit edit = document.fileInbox(assignments, {{"Only", {a.id}, std::nullopt}}, "Sort", {});

        std::vector<CanvasItem> regions = created(edit);
        ASSERT_EQ(regions.size(), 1u);
        // An Inbox card that stays counts, even as a member of the new group.
        Point expected = assigned ? Point{0, 0} : Point{a.frame.maxX() + 120, a.frame.minY()};
        EXPECT_EQ(regions[0].frame.origin, expected);
        EXPECT_EQ(document.find(a.id)->parentID, regions[0].id);
        EXPECT_EQ(document.find(box.id), nullptr);
    }
}

TEST(FileInbox, EmptyNewGroupsMakeNoRegion) {
    CanvasItem box = inboxItem(Rect(0, 0, 704, 400));
    CanvasItem a = card(32, 72, box.id);
    CanvasItem group = regionItem(Rect(1000, 0, 484, 104));
    BoardDocument document({box, a, group});

    Edit edit = document.fileInbox({{a.id, group.id}}, {}, "Sort", {});

    // The edit does contain the card's move, so the helper is needed to show that no region came
    // with it.
    EXPECT_THAT(created(edit), IsEmpty());
}

// Applying a layout: which generated regions give way.
struct RegionCase {
    const char* name;
    // Adds a child that the layout does not place; removing the region would leave it without its
    // parent.
    bool noteInside;
    // Passes the region's id in the preserving set, which keeps it although its card leaves.
    bool preserved;
    // Assigns the card from outside to this region, so it has a member again after its own card
    // has gone.
    bool receivesAssigned;
    // Gives the inside card an origin. Without one it stays a child, and its region must stay with
    // it.
    bool placeCard;
    bool kept;
};

TEST(ApplyLayout, KeepsOrRemovesGeneratedRegions) {
    // The first row is the base case in which the region goes; each later row changes a single
    // flag, so a failure points at one rule.
    const RegionCase cases[] = {
        {"all cards placed", false, false, false, true, false},
        {"holds a note", true, false, false, true, true},
        {"preserved", false, true, false, true, true},
        {"receives assigned cards", false, false, true, true, true},
        {"holds an unplaced card", false, false, false, false, true},
    };
    for (const RegionCase& c : cases) {
        CanvasItem region = generatedRegion(Rect(0, 0, 484, 400));
        CanvasItem inside = card(32, 72, region.id);
        CanvasItem outside = card(2000, 0);
        std::vector<CanvasItem> items{region, inside, outside};
        if (c.noteInside) items.push_back(noteItem(252, 72, region.id));
        BoardDocument document(items);
        LayoutResult result;
        if (c.placeCard) result.origins[inside.id] = {5000, 5000};
        BoardDocument::Assignments assignments;
        if (c.receivesAssigned) assignments[outside.id] = region.id;
        IDSet preserving;
        if (c.preserved) preserving.insert(region.id);

        document.applyLayout(result, "Lay Out", assignments, preserving);

        EXPECT_EQ(document.find(region.id) != nullptr, c.kept) << c.name;
    }
}

TEST(ApplyLayout, RemovesEmptyAndNestedObsoleteRegionsButNeverUserRegions) {
    // The outer region's only child is the inner one, and the inner one's only child is the placed
    // card. Removal therefore has to work upwards: the outer region becomes obsolete only because
    // the inner one does.
    CanvasItem outer = generatedRegion(Rect(0, 0, 1000, 1000));
    CanvasItem inner = generatedRegion(Rect(20, 60, 484, 400), outer.id);
    CanvasItem deep = card(52, 132, inner.id);
    CanvasItem empty = generatedRegion(Rect(2000, 0, 484, 104));
    CanvasItem user = regionItem(Rect(3000, 0, 484, 400));
    CanvasItem userCard = card(3032, 72, user.id);
    BoardDocument document({outer, inner, deep, empty, user, userCard});
    LayoutResult result;
    // Both cards get an origin but only `deep` gets a size, so the other must keep its 200 × 214.
    result.origins[deep.id] = {10, 20};
    result.origins[userCard.id] = {300, 20};
    result.sizes[deep.id] = Size{200, 300};
    result.regions.push_back({"New", Rect(0, -60, 600, 500), CanvasColor::purple, {deep.id, userCard.id}, "3 files"});

    Edit edit = document.applyLayout(result, "Lay Out", {}, {});

    EXPECT_EQ(document.find(outer.id), nullptr);
    EXPECT_EQ(document.find(inner.id), nullptr);
    EXPECT_EQ(document.find(empty.id), nullptr);
    // The user's region has lost its only card as well, yet it stays, because it was not
    // generated.
    EXPECT_NE(document.find(user.id), nullptr);
    std::vector<CanvasItem> regions = created(edit);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].subtitle, "3 files");
    EXPECT_EQ(regions[0].z, -1000);
    EXPECT_EQ(regions[0].color, CanvasColor::purple);
    EXPECT_TRUE(regions[0].isGenerated);
    EXPECT_EQ(document.find(deep.id)->frame, Rect(10, 20, 200, 300));
    EXPECT_EQ(document.find(userCard.id)->frame, Rect(300, 20, 200, 214)) << "no size entry: only moved";
    EXPECT_EQ(document.find(deep.id)->parentID, regions[0].id);

    document.undo();
    EXPECT_EQ(*document.find(inner.id), inner);
    EXPECT_EQ(*document.find(deep.id), deep);
    EXPECT_EQ(document.find(regions[0].id), nullptr);
}

TEST(ApplyLayout, NothingToDoRecordsNothing) {
    // An empty result must not leave an empty step in the history, or the next undo would appear
    // to do nothing.
    BoardDocument document({card(0, 0)});
    Edit edit = document.applyLayout({}, "Lay Out", {}, {});
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_FALSE(document.canUndo());
}

TEST(LayoutOrigin, StaysOnTheScopeUnlessItWouldCoverOthers) {
    CanvasItem a = card(100, 100), b = card(320, 100);
    CanvasItem obsolete = generatedRegion(Rect(68, 28, 484, 300));
    CanvasItem inObsolete = card(100, 100, obsolete.id);
    CanvasItem collapsed = regionItem(Rect(600, 100, 320, 360), std::nullopt, true);
    CanvasItem hidden = card(700, 150, collapsed.id);
    CanvasItem far = card(3000, -50);
    BoardDocument document({a, b, obsolete, inObsolete, collapsed, hidden, far});
    // The obsolete region is not in the scope, but its only card is, so the region does not block
    // the layout.
    const IDSet scope{a.id, b.id, inObsolete.id};

    EXPECT_EQ(document.layoutOrigin({}, {500, 500}), (Point{0, 0}));
    // Covers the scope, the obsolete region and a hidden card only.
    EXPECT_EQ(document.layoutOrigin(scope, {490, 200}), (Point{100, 100}));
    // Reaches the collapsed region itself: goes right of everything else.
    Point displaced = document.layoutOrigin(scope, {600, 200});
    // The new x is 3200 + 240 = 3440, past the right edge of the furthest card, and y is the top
    // of the highest item that stays.
    EXPECT_EQ(displaced, (Point{far.frame.maxX() + 240, -50}));
}

// A real folder: synced files land in the Inbox and are filed from there.
TEST(InboxFilingOnDisk, FilesSyncedCardsAndRemovesTheInbox) {
    FixtureTree tree;
    LocalFileInfoReader reader;
    FolderScanner scanner;
    scanner.limit = 100;
    SourceFolder source{UUID::random(), tree.root(), std::nullopt, true};
    BoardDocument document;
    tree.file("first.txt");
    // The first sync puts its file into a group, whose id is kept below. Files that turn up in a
    // later sync go to the Inbox instead, so two syncs are needed here.
    document.applySync(document.syncPlan(source, scanner.scan(source, reader).files), source);
    UUID group = *document.find(document.itemByPath().at(tree.path("first.txt")))->parentID;
    tree.file("photo.png");
    tree.file("report.txt");
    std::vector<UUID> fresh = document.applySync(document.syncPlan(source, scanner.scan(source, reader).files), source);
    ASSERT_EQ(fresh.size(), 2u);
    // The id is copied before filing, since the Inbox is gone afterwards.
    UUID box = document.inbox()->id;

    // The checks tie no file name to an index, so they hold in whichever order the sync returns
    // the two cards.
    document.fileInbox({{fresh[1], group}}, {{"Pictures", {fresh[0]}, std::nullopt}}, "Sort Inbox", {});

    EXPECT_EQ(document.find(fresh[1])->parentID, group);
    EXPECT_NE(document.find(fresh[0])->parentID, box);
    EXPECT_EQ(document.find(*document.find(fresh[0])->parentID)->text, "Pictures");
    EXPECT_FALSE(document.inbox().has_value());
    document.undo();
    // The undo reverses the filing alone: the synced cards remain on the board, back in the Inbox.
    EXPECT_EQ(document.inboxFiles().size(), 2u);
}

}  // namespace
}  // namespace tesselwick

namespace tesselwick {
namespace {

// Two synced folders make two generated groups; a layout of all their cards
// replaces the one that holds only cards and keeps the one with a note.
TEST(ApplyLayoutOnDisk, ReplacesFolderGroupsThatHoldOnlyPlacedCards) {
    FixtureTree tree;
    LocalFileInfoReader reader;
    FolderScanner scanner;
    scanner.limit = 100;
    SourceFolder first{UUID::random(), tree.path("a"), std::nullopt, true};
    SourceFolder second{UUID::random(), tree.path("b"), std::nullopt, true};
    tree.file("a/one.txt");
    tree.file("a/two.txt");
    tree.file("b/three.txt");
    BoardDocument document;
    std::vector<UUID> cards;
    for (const SourceFolder& source : {first, second})
        for (const UUID& id : document.applySync(document.syncPlan(source, scanner.scan(source, reader).files), source))
            cards.push_back(id);
    // Both ids are copied now because the layout will remove a region. The cards follow the order
    // of the syncs, two from the first folder and one from the second, so index 2 lies in the
    // second group.
    UUID groupA = *document.find(cards[0])->parentID;
    UUID groupB = *document.find(cards[2])->parentID;
    CanvasItem note;
    note.id = UUID::random();
    note.kind = ItemKind::note;
    note.frame = Rect(document.find(groupB)->frame.minX() + 252, 72, 200, 180);
    note.parentID = groupB;
    // The note goes in through a transaction, since the document already exists and its items
    // cannot be passed to the constructor.
    document.perform("Note", [&](Transaction& t) { t.set(note); });

    std::vector<LayoutGroup> groups{{"Text", cards, std::nullopt}};
    // The scope holds all the cards on the board, and the empty size asks for an origin without
    // testing a block of known extent.
    LayoutResult result = GroupLayout::layout(groups, {}, document.layoutOrigin(IDSet(cards.begin(), cards.end()), {}));
    Edit edit = document.applyLayout(result, "Lay Out By Type", {}, {});

    EXPECT_EQ(document.find(groupA), nullptr);
    ASSERT_NE(document.find(groupB), nullptr);
    EXPECT_EQ(document.find(note.id)->parentID, groupB);
    // The card from the second folder moves too; its old group stays for the note alone.
    for (const UUID& id : cards) EXPECT_EQ(document.find(document.find(id)->parentID.value())->text, "Text");
    document.undo();
    EXPECT_EQ(document.find(cards[0])->parentID, groupA);
}

}  // namespace
}  // namespace tesselwick
