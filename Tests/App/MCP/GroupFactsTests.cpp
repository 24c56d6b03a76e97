/*
 * Compares GroupFacts, which is built once from a board document, with the document's own answers
 * about each region's layout, file count and protection. A second test gives it regions whose
 * parents form a loop, where following parents must still come to an end.
 */
#include <gtest/gtest.h>

#include "Core/Canvas/BoardFixtures.h"
#include "MCP/GroupFacts.h"
#include "ToolsFixture.h"

namespace tesselwick::testing {
namespace {

class GroupFactsTest : public ToolsFixture, public ::testing::Test {};

// The one-pass facts answer as the document's own queries do, region by region.
TEST_F(GroupFactsTest, AgreeWithTheDocumentsQueries) {
    // A collapsed group is no grid.
    board()->perform("Collapse", [&](Transaction& transaction) {
        transaction.update(drafts, [](CanvasItem& item) { item.isCollapsed = true; });
    });
    // Taken after the collapse, so the facts and the document's queries describe the same state.
    const BoardDocument& doc = document();
    const GroupFacts facts(doc);
    std::size_t regions = 0;
    for (const auto& [id, item] : doc.items()) {
        if (item.kind != ItemKind::region) continue;
        ++regions;
        // The first match wins: a row is told by its role before the document is asked about rows
        // and then grids.
        const std::string layout = item.role == RegionRole::row ? "row"
                                   : doc.isRowsGroup(id)          ? "rows"
                                   : doc.isGridRegion(id)         ? "grid"
                                                                  : "free";
        EXPECT_EQ(facts.layout(item), layout) << titleOf(item);
        EXPECT_EQ(facts.files(id), fileCount(id, *board())) << titleOf(item);
        EXPECT_EQ(facts.isProtected(id), doc.isExcludedFromAISorting(id)) << titleOf(item);
    }
    // The loop looks up only the document's regions; this shows that the facts hold no extra ones.
    EXPECT_EQ(facts.regions().size(), regions);
    EXPECT_EQ(facts.layout(*doc.find(drafts)), "free");
    EXPECT_EQ(facts.directFiles(inbox), 2);
    EXPECT_EQ(facts.looseFiles(), 2);
}

TEST(GroupFactsCycleTest, ADamagedParentCycleEnds) {
    // Regions 1 and 2 name each other as parent; card 3 sits in region 1.
    CanvasItem first = numberedRegion(1, Rect(0, 0, 500, 500));
    CanvasItem second = numberedRegion(2, Rect(0, 0, 600, 600));
    first.parentID = second.id;
    second.parentID = first.id;
    // Set on the second region alone, so the first can be protected only through its parent.
    second.excludesAISorting = true;
    BoardDocument document({first, second, numberedFile(3, Rect(10, 50, 200, 214), first.id)});
    const GroupFacts facts(document);
    // The card lies directly in region 1 and, through it, in region 2. Going up from 2 leads back
    // to 1, where the count must stop instead of adding the card again.
    EXPECT_EQ(facts.files(first.id), 1);
    EXPECT_EQ(facts.files(second.id), 1);
    EXPECT_TRUE(facts.isProtected(first.id));
    // The card has a parent, so it is not loose, although neither region is at the top level.
    EXPECT_EQ(facts.looseFiles(), 0);
}

}  // namespace
}  // namespace tesselwick::testing
