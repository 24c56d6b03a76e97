/*
 * Guards the answers a board document keeps between calls, namely the top z, the Inbox, its files
 * and the content bounds, against going stale. The pattern is the same throughout: ask for the
 * answers so that they are kept, edit the document, then compare with a new document built from
 * the same items, which has nothing kept. One suite does this for a table of named edits, and a
 * random test does it for the bounds over long runs of edits. Asking before the edit matters,
 * because without it the document could simply work the answer out anew and the test would prove
 * nothing.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BoardFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// The top z and the Inbox are kept beside the items rather than looked up;
// after every kind of edit they must match a document built afresh from the
// same items.
const UUID kInbox = numberedID(1);
const UUID kGroup = numberedID(2);
const UUID kFirst = numberedID(3);   // first in id order, z 2
const UUID kTop = numberedID(4);     // z 9
const UUID kInInbox = numberedID(5);  // z 1, in the Inbox
const UUID kLoose = numberedID(6);   // z 3

CanvasItem withZ(CanvasItem item, double z) {
    item.z = z;
    return item;
}

std::vector<CanvasItem> board() {
    return {
        numberedRegion(1, Rect(-400, 0, 300, 300), RegionRole::inbox),
        numberedRegion(2, Rect(1000, 0, 500, 500)),
        withZ(numberedFile(3, Rect(0, 0, 200, 214)), 2),
        withZ(numberedFile(4, Rect(300, 0, 200, 214)), 9),
        withZ(numberedFile(5, Rect(-380, 40, 200, 214), kInbox), 1),
        withZ(numberedFile(6, Rect(600, 0, 200, 214)), 3),
    };
}

BoardDocument::EditBody setZ(const UUID& id, double z) {
    // The body captures id and z by value, so it does not depend on the caller's arguments still
    // being there when it runs.
    return [=](Transaction& t) { t.update(id, [&](CanvasItem& item) { item.z = z; }); };
}

BoardDocument::EditBody setParent(const UUID& id, std::optional<UUID> parent) {
    return [=](Transaction& t) { t.update(id, [&](CanvasItem& item) { item.parentID = parent; }); };
}

BoardDocument::EditBody removing(const UUID& id) {
    return [=](Transaction& t) { t.remove(id); };
}

// Whatever the edit was, the expected values come from the items it left behind, so a new case
// needs no numbers of its own.
void expectAsIfFresh(const BoardDocument& document) {
    std::vector<CanvasItem> items;
    for (const auto& [id, item] : document.items()) items.push_back(item);
    const BoardDocument fresh(items);
    EXPECT_EQ(document.maxZ(), fresh.maxZ());
    EXPECT_EQ(document.inbox(), fresh.inbox());
    EXPECT_EQ(document.inboxFiles(), fresh.inboxFiles());
    EXPECT_EQ(document.contentBounds(), fresh.contentBounds());
}

struct Case {
    std::string name;
    std::function<void(BoardDocument&)> edit;
};

// The list is built on the first call and shared after that, so the test index, the size of the
// range and the test names all refer to the same entries. The names become parts of test names and
// must be unique, made of letters and digits.
const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"place", [](BoardDocument& d) { d.place({numberedFile(7, Rect(0, 0, 200, 214))}, kLoose); }},
        {"deleteTop", [](BoardDocument& d) { d.perform("Delete", removing(kTop)); }},
        {"deleteFirst", [](BoardDocument& d) { d.perform("Delete", removing(kFirst)); }},
        {"lowerTop", [](BoardDocument& d) { d.perform("Lower", setZ(kTop, -5)); }},
        {"raiseOne", [](BoardDocument& d) { d.perform("Raise", setZ(kLoose, 20)); }},
        {"bringToFront",
         [](BoardDocument& d) { d.perform("Front", [&](Transaction& t) { d.bringToFront({kFirst}, t); }); }},
        {"moveTopKeepsZ", [](BoardDocument& d) { d.perform("Move", moveBy(kTop, 10, 10)); }},
        {"undoDeleteTop",
         [](BoardDocument& d) {
             d.perform("Delete", removing(kTop));
             // The result is dropped on purpose. Asking here makes the document keep the answer
             // without the top card, which the undo must then replace with 9 again.
             d.maxZ();
             d.undo();
         }},
        {"undoRaise",
         [](BoardDocument& d) {
             d.perform("Raise", setZ(kLoose, 20));
             // The kept answer is 20 at this point, and a document that only ever raised it would
             // still say 20 after the undo.
             d.maxZ();
             d.undo();
         }},
        {"redoDeleteTop",
         [](BoardDocument& d) {
             d.perform("Delete", removing(kTop));
             d.undo();
             // Asked between undo and redo, so that the 9 of the restored card is the kept answer
             // when the redo removes that card again.
             d.maxZ();
             d.redo();
         }},
        {"restore",
         [](BoardDocument& d) {
             // Taken before the two edits, so restoring it has to lower the top z and bring the
             // Inbox back in one step.
             const std::vector<CanvasItem> stored = d.arrangement();
             d.perform("Raise", setZ(kLoose, 20));
             d.perform("Delete", removing(kInbox));
             d.maxZ();
             d.inbox();
             d.restoreArrangement(stored, "Revert");
         }},
        {"intoInbox", [](BoardDocument& d) { d.perform("Move", setParent(kLoose, kInbox)); }},
        {"outOfInbox", [](BoardDocument& d) { d.perform("Move", setParent(kInInbox, kGroup)); }},
        {"deleteInbox", [](BoardDocument& d) { d.perform("Delete", removing(kInbox)); }},
        {"undoDeleteInbox",
         [](BoardDocument& d) {
             d.perform("Delete", removing(kInbox));
             // Here the kept answer is that there is no Inbox, and that too must be given up when
             // the undo brings it back.
             d.inbox();
             d.undo();
         }},
        {"groupBecomesInbox",
         [](BoardDocument& d) {
             // The old Inbox comes first in id order, so it has to go before the group's new role
             // can make the group the Inbox.
             d.perform("Delete", removing(kInbox));
             d.perform("Role", [](Transaction& t) {
                 t.update(kGroup, [](CanvasItem& item) { item.role = RegionRole::inbox; });
             });
         }},
        {"inboxLosesRole",
         [](BoardDocument& d) {
             // The region itself stays on the board and only its role changes, so watching for
             // added and removed items would not be enough.
             d.perform("Role", [](Transaction& t) { t.update(kInbox, [](CanvasItem& item) { item.role.reset(); }); });
         }},
        {"gestureCancelled",
         [](BoardDocument& d) {
             d.beginGesture();
             d.live(setZ(kLoose, 50));
             // Asked in the middle of the gesture, so that the 50 of the live edit is kept when
             // the cancel takes it back.
             d.maxZ();
             d.cancelGesture();
         }},
        {"everythingDeleted",
         [](BoardDocument& d) {
             // The loop reads the document's items while the removals are staged in the
             // transaction, so the map is not changed while it is walked.
             d.perform("Delete", [&](Transaction& t) {
                 for (const auto& [id, item] : d.items()) t.remove(id);
             });
         }},
    };
    return all;
}

class KeptAnswers : public ::testing::TestWithParam<std::size_t> {};

}  // namespace

TEST_P(KeptAnswers, MatchAFreshDocumentAfterTheEdit) {
    BoardDocument document(board());
    // Asked first, so a kept answer exists to go stale.
    EXPECT_EQ(document.maxZ(), 9);
    ASSERT_TRUE(document.inbox());
    EXPECT_EQ(document.inboxFiles(), std::vector<UUID>{kInInbox});
    // The Inbox gives the left edge at -400 and the group the right edge at 1500, hence a width of
    // 1900. The height of 500 is the group's.
    EXPECT_EQ(document.contentBounds(), Rect(-400, 0, 1900, 500));
    cases()[GetParam()].edit(document);
    expectAsIfFresh(document);
}

INSTANTIATE_TEST_SUITE_P(EditKinds, KeptAnswers, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const auto& info) { return cases()[info.param].name; });

TEST(KeptAnswersWithTwoInboxes, TheFirstInIDOrderIsTheInbox) {
    std::vector<CanvasItem> items = board();
    // Added last but with the lowest id, so the test tells id order apart from the order of
    // insertion.
    items.push_back(numberedRegion(0, Rect(-900, 0, 300, 300), RegionRole::inbox));
    BoardDocument document(items);
    EXPECT_EQ(document.inbox()->id, numberedID(0));
    // The one filed card belongs to the other Inbox, and only the files of the Inbox in force are
    // listed.
    EXPECT_TRUE(document.inboxFiles().empty());
    document.perform("Delete", removing(numberedID(0)));
    EXPECT_EQ(document.inbox()->id, kInbox);
    EXPECT_EQ(document.inboxFiles(), std::vector<UUID>{kInInbox});
}

namespace {

// Bit for bit, so that a negative zero or a last-place difference shows.
std::vector<std::uint64_t> bitsOf(const std::optional<Rect>& rect) {
    // No bounds gives an empty list, which differs from the four zeros of an empty rectangle at
    // the origin.
    if (!rect) return {};
    return {std::bit_cast<std::uint64_t>(rect->origin.x), std::bit_cast<std::uint64_t>(rect->origin.y),
            std::bit_cast<std::uint64_t>(rect->size.width), std::bit_cast<std::uint64_t>(rect->size.height)};
}

std::optional<Rect> freshBounds(const BoardDocument& document) {
    std::vector<CanvasItem> items;
    for (const auto& [id, item] : document.items()) items.push_back(item);
    return BoardDocument(items).contentBounds();
}

}  // namespace

// Uniting frames keeps whichever zero comes first, so a card at -0 added
// before a card at 0 in id order must give the walk's answer.
TEST(BoardDocumentKeptAnswers, ContentBoundsKeepTheWalksNegativeZero) {
    BoardDocument document({numberedFile(5, Rect(0, 0, 10, 10))});
    // Asking first leaves bounds with a positive zero to be widened. The new card has the lower
    // id, so a walk meets its -0 first, while merely widening the kept bounds could leave the
    // positive zero in place. The two compare equal as numbers, so only the bits show it.
    EXPECT_EQ(bitsOf(document.contentBounds()), bitsOf(Rect(0, 0, 10, 10)));
    document.perform("Add", [](Transaction& t) { t.set(numberedFile(1, Rect(-0.0, -0.0, 10, 10))); });
    EXPECT_EQ(bitsOf(document.contentBounds()), bitsOf(Rect(-0.0, -0.0, 10, 10)));
}

// What a new folded region holds is hidden, and counts for nothing.
TEST(BoardDocumentKeptAnswers, ContentBoundsLeaveOutCardsAddedInsideAFoldedRegion) {
    BoardDocument document({numberedFile(5, Rect(0, 0, 10, 10))});
    // The bounds are kept before the region arrives, so the edit must not widen them by the card
    // at 500, 500. The folded region's own frame still counts and gives 20 by 20.
    EXPECT_EQ(document.contentBounds(), Rect(0, 0, 10, 10));
    document.perform("Add", [](Transaction& t) {
        CanvasItem folded = numberedRegion(1, Rect(0, 0, 20, 20));
        folded.isCollapsed = true;
        t.set(folded);
        t.set(numberedFile(2, Rect(500, 500, 10, 10), folded.id));
    });
    EXPECT_EQ(document.contentBounds(), Rect(0, 0, 20, 20));
}

// The bounds are kept between calls and widened by added frames; whatever the
// edits, they must be what a walk over the items in id order gives.
TEST(BoardDocumentKeptAnswers, ContentBoundsMatchAFreshWalkAfterRandomEdits) {
    // Mostly exact halves and integers, now and then a value whose sums
    // round, a huge one or a negative zero (any of which stops the keeping
    // until its item leaves).
    const double exact[] = {0, 1, -7, 0.5, 214, -3000.25, 3e9};
    const double inexact[] = {0.1, 0.7, 1e-300, 3e12, -0.0, 123456.789};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // The fixed seeds make a run repeatable, and the failure message names the seed and step
        // to return to.
        std::mt19937 random(seed);
        auto value = [&] {
            // About one value in forty comes from the inexact list. Were they common, the bounds
            // would seldom be kept and the widening would hardly be tested.
            if (random() % 40 == 0) return inexact[random() % std::size(inexact)];
            return exact[random() % std::size(exact)] * (random() % 4 == 0 ? 3 : 1);
        };
        auto frame = [&] { return Rect(value(), value(), value(), value()); };
        // The remainder needs at least one item, which is why the callers first check that the
        // document is not empty.
        auto anyID = [&](const BoardDocument& d) {
            return std::next(d.items().begin(), static_cast<long>(random() % d.items().size()))->first;
        };
        BoardDocument document(board());
        // New ids start above the board's own 1 to 6 and are not used twice, so adding never
        // replaces an item.
        int next = 100;
        for (int step = 0; step < 250; ++step) {
            // Makes the document keep its bounds before every step, so each edit has something to
            // widen or throw away.
            document.contentBounds();
            switch (random() % 9) {
                case 0:
                case 1:
                    document.perform("Add", [&](Transaction& t) {
                        // Adds none to three cards, so an edit that changes nothing occurs too.
                        for (unsigned i = random() % 4; i-- > 0;) t.set(numberedFile(next++, frame()));
                    });
                    break;
                case 2:
                    document.perform("Add", [&](Transaction& t) {
                        CanvasItem link = numberedFile(next++, frame());
                        // A connector has a frame like the cards, but whether it counts towards
                        // the bounds is left to the fresh document to decide.
                        link.kind = ItemKind::connector;
                        t.set(link);
                    });
                    break;
                case 3:
                    if (!document.items().empty()) document.perform("Move", moveBy(anyID(document), value(), value()));
                    break;
                case 4:
                    if (!document.items().empty()) document.perform("Delete", removing(anyID(document)));
                    break;
                case 5:
                    document.perform("Fold", [&](Transaction& t) {
                        // Folding changes no frame, yet it hides or shows what the group holds. An
                        // earlier step may have deleted the group, in which case the update names
                        // an absent item.
                        t.update(kGroup, [&](CanvasItem& item) { item.isCollapsed = !item.isCollapsed; });
                    });
                    break;
                case 6:
                    // The item drawn can be the group itself, which makes it its own parent, so
                    // the search for folded ancestors must come to an end on such a loop.
                    if (!document.items().empty()) document.perform("Move", setParent(anyID(document), kGroup));
                    break;
                case 7:
                    // A new region, folded or not, with new cards inside it.
                    document.perform("Group", [&](Transaction& t) {
                        CanvasItem region = numberedRegion(next++, frame());
                        region.isCollapsed = random() % 2 == 0;
                        t.set(region);
                        // The region and its cards arrive in the same edit, so whether a card is
                        // hidden depends on a region that is itself new.
                        for (unsigned i = random() % 3; i-- > 0;) t.set(numberedFile(next++, frame(), region.id));
                    });
                    break;
                default:
                    // Called without asking canUndo, so it can also come when there is no edit
                    // left to undo.
                    document.undo();
            }
            // Checked after every step, so a failure points at the edit that caused it and not at
            // a later one.
            EXPECT_EQ(bitsOf(document.contentBounds()), bitsOf(freshBounds(document)))
                << "seed " << seed << ", step " << step;
        }
    }
}
