#include <gtest/gtest.h>

#include <vector>

#include "Canvas/ItemKindTraits.h"

using namespace tesselwick;

namespace {

// Every kind there is, found the way stored texts find them, so a kind added
// later is checked here without being listed.
std::vector<ItemKind> everyKind() {
    std::vector<ItemKind> kinds;
    for (int index = 0;; ++index) {
        const auto kind = static_cast<ItemKind>(index);
        if (parseItemKind(itemKindText(kind)) != kind) return kinds;
        kinds.push_back(kind);
    }
}

}  // namespace

TEST(ItemKindTraits, EveryKindIsFound) {
    const std::vector<ItemKind> kinds = everyKind();
    ASSERT_GE(kinds.size(), 5u);
    EXPECT_EQ(kinds.front(), ItemKind::file);
}

// What a frameless kind would take part in reads its frame: the grid and a new
// group place it by its frame, the overview draws it there, the editor lies over it.
TEST(ItemKindTraits, AKindWithoutAFrameTakesNoPartInWhatFramesDecide) {
    for (ItemKind kind : everyKind()) {
        const ItemKindTraits answers = traits(kind);
        if (answers.spatial) continue;
        SCOPED_TRACE(itemKindText(kind));
        EXPECT_FALSE(answers.joinsNewGroup);
        EXPECT_FALSE(answers.liesUnderContents);
        EXPECT_FALSE(answers.inOverviewBitmap);
        EXPECT_EQ(answers.gridFit, GridFit::never);
        EXPECT_EQ(answers.inPlaceText, InPlaceText::none);
    }
}

// Far out the canvas keeps layers for groups alone, so any other kind with a
// frame that the bitmap left out would vanish, and a group in it would show twice.
TEST(ItemKindTraits, FarOutTheBitmapDrawsEveryFramedKindButGroups) {
    for (ItemKind kind : everyKind()) {
        const ItemKindTraits answers = traits(kind);
        if (!answers.spatial) continue;
        SCOPED_TRACE(itemKindText(kind));
        EXPECT_EQ(answers.inOverviewBitmap, kind != ItemKind::region);
    }
}

// Clearing a group's name must not delete the group and all it holds.
TEST(ItemKindTraits, AnEmptiedTitleKeepsTheOldOne) {
    for (ItemKind kind : everyKind()) {
        const ItemKindTraits answers = traits(kind);
        if (answers.inPlaceText != InPlaceText::title) continue;
        SCOPED_TRACE(itemKindText(kind));
        EXPECT_EQ(answers.emptiedText, EmptiedText::keepOldText);
    }
}
