/*
 * Checks when the Inbox region disappears: an edit that takes its last item out removes it in the
 * same step, and one undo brings everything back. The first test runs a table of edits, each on a
 * fresh board, and compares the whole item map before and after. The other two cover the opposite
 * side, an Inbox that still holds something and one that was empty before the edit; both must
 * survive a layout.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Canvas/BoardDocument.h"
#include "Core/Canvas/BoardFixtures.h"

namespace tesselwick::testing {
namespace {

// An Inbox of two cards beside a user group and a generated group.
struct InboxBoard {
    CanvasItem inbox = CanvasItem::region("Inbox", Rect(0, 0, 484, 318), CanvasColor::orange);
    CanvasItem first, second;
    CanvasItem group = regionItem(Rect(1000, 0, 704, 318));
    CanvasItem generated = CanvasItem::region("Made", Rect(2000, 0, 704, 318), CanvasColor::green, true);

    // The cards can be made only here, after the Inbox exists, because they carry its id as their
    // parent.
    InboxBoard() {
        inbox.role = RegionRole::inbox;
        inbox.z = -1000;
        first = card(32, 72, inbox.id);
        second = card(252, 72, inbox.id);
    }
    std::vector<CanvasItem> items() const { return {inbox, first, second, group, generated}; }
    std::vector<UUID> cards() const { return {first.id, second.id}; }
};

// Lays the cards out in one new region far to the right.
LayoutResult layoutOf(const std::vector<UUID>& cards) {
    LayoutResult result;
    std::vector<UUID> members;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Two cards land at x 5032 and 5252, inside the region that starts at 5000.
        result.origins[cards[i]] = {5032 + 220 * static_cast<double>(i), 72};
        members.push_back(cards[i]);
    }
    result.regions.push_back({"Text", Rect(5000, 0, 484, 318), CanvasColor::blue, members, std::nullopt});
    return result;
}

struct EmptyingCase {
    const char* name;
    std::function<void(BoardDocument&, const InboxBoard&)> edit;
};

TEST(EmptiedInbox, EveryEditThatEmptiesItRemovesItAndOneUndoBringsItBack) {
    // The edits empty the Inbox by different routes, through a layout, through pairs of card and
    // target group, or through both.
    const EmptyingCase cases[] = {
        {"lay out", [](BoardDocument& d, const InboxBoard& b) { d.applyLayout(layoutOf(b.cards()), "Lay Out", {}, {}); }},
        {"sort with rules",
         [](BoardDocument& d, const InboxBoard& b) {
             // The layout is empty, so the moves come from the pairs alone: one card goes to a
             // user group, the other to a generated one.
             d.applyLayout({}, "Sort with Rules", {{b.first.id, b.group.id}, {b.second.id, b.generated.id}}, {});
         }},
        {"lay out and rules",
         [](BoardDocument& d, const InboxBoard& b) {
             // Neither half empties the Inbox by itself. The layout takes the first card and the
             // pair takes the second, so the check for emptiness has to see the result of both.
             d.applyLayout(layoutOf({b.first.id}), "Organize by Map", {{b.second.id, b.group.id}}, {});
         }},
        {"file the Inbox",
         [](BoardDocument& d, const InboxBoard& b) {
             // One card goes to an existing group and the other to a group made by the same call.
             d.fileInbox({{b.first.id, b.group.id}}, {{"New", {b.second.id}, std::nullopt}}, "Sort Inbox", {});
         }},
        {"move into a group", [](BoardDocument& d, const InboxBoard& b) { d.moveCards(b.cards(), b.group.id, "Move"); }},
        {"new group", [](BoardDocument& d, const InboxBoard& b) { d.makeGroup("Trip", b.cards(), {}, "New Group"); }},
    };
    for (const EmptyingCase& c : cases) {
        const InboxBoard board;
        BoardDocument document(board.items());
        // A copy taken before the edit, so it keeps the old state to compare with after the undo.
        const ItemMap before = document.items();

        c.edit(document, board);

        EXPECT_FALSE(document.inbox().has_value()) << c.name;
        EXPECT_EQ(document.find(board.inbox.id), nullptr) << c.name;
        document.undo();
        EXPECT_EQ(document.items(), before) << c.name << ": the Inbox and its cards come back as they were";
        // A single undo has used up the history, so the moves and the removal of the Inbox were
        // recorded together. A separate entry for the removal would still be waiting here.
        EXPECT_FALSE(document.canUndo()) << c.name << ": one edit";
    }
}

TEST(EmptiedInbox, ALayoutLeavesAnInboxThatStillHoldsSomething) {
    struct Case {
        const char* name;
        bool placeBoth;
        bool noteInside;
        bool nestedGroup;  // the cards sit in a generated group inside the Inbox
    };
    const Case cases[] = {
        {"a card stays", false, false, false},
        {"a note stays", true, true, false},
        // The layout places the cards without a region: deleting their
        // obsolete group hands them to the Inbox again.
        {"cards handed back from a replaced group", true, false, true},
    };
    for (const Case& c : cases) {
        InboxBoard board;
        std::vector<CanvasItem> items = board.items();
        CanvasItem nested = CanvasItem::region("Nested", Rect(16, 56, 452, 250), CanvasColor::green, true);
        nested.parentID = board.inbox.id;
        if (c.nestedGroup) {
            // Positions 1 and 2 are the two cards, which relies on the order in
            // InboxBoard::items(). They become children of the nested group, and the group is then
            // the only direct child of the Inbox.
            items[1].parentID = items[2].parentID = nested.id;
            items.push_back(nested);
        }
        if (c.noteInside) {
            // The note belongs to the Inbox but is not named in the layout, so it stays behind
            // when both cards leave.
            CanvasItem note;
            note.id = UUID::random();
            note.kind = ItemKind::note;
            note.frame = Rect(32, 320, 200, 180);
            note.parentID = board.inbox.id;
            items.push_back(note);
        }
        BoardDocument document(items);
        // Without placeBoth the layout names just the first card, and the second remains in the
        // Inbox.
        LayoutResult result = c.placeBoth ? layoutOf(board.cards()) : layoutOf({board.first.id});
        // Clearing the regions keeps the origins, so the cards are still placed but get no new
        // parent from the layout.
        if (c.nestedGroup) result.regions.clear();

        document.applyLayout(result, "Lay Out", {}, {});

        EXPECT_NE(document.find(board.inbox.id), nullptr) << c.name;
    }
}

TEST(EmptiedInbox, ALayoutThatDoesNotTouchAnEmptyInboxLeavesIt) {
    InboxBoard board;
    CanvasItem loose = card(3000, 0), other = card(3300, 0);
    // The Inbox starts without children, and the layout concerns only two top-level cards. Being
    // empty is not enough for removal; the edit itself must have emptied it.
    BoardDocument document({board.inbox, loose, other});

    document.applyLayout(layoutOf({loose.id, other.id}), "Lay Out", {}, {});

    EXPECT_NE(document.find(board.inbox.id), nullptr);
}

}  // namespace
}  // namespace tesselwick::testing
