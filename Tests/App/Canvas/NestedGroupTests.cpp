#include <QDir>
#include <QImage>
#include <QPainter>

#include "Canvas/GroupTitleSpace.h"
#include "Canvas/ItemLayer.h"
#include "CommandsFixture.h"
#include "Layers/LayerRenderer.h"
#include "ViewRendering.h"

namespace tesselwick::testing {

namespace {

// The canvas at scale 2, kept for a reviewer as first-hour/<name>.png.
QImage renderFirstHour(CanvasView& view, const char* name) {
    QImage image = renderLayersAt2x(view, QSize(2560, 1600), Qt::white);
    keepScreenshot(image, TESSELWICK_FIRST_HOUR_SCREENSHOTS_DIR, name);
    return image;
}

}  // namespace

using NestedGroups = CommandsFixture;

// Grouping the first cards of a group makes a group at the group's own top
// left corner; its title must not be drawn over the outer one at any zoom.
TEST_F(NestedGroups, AGroupMadeAtTheTopOfAGroupKeepsItsTitleClearOfTheOuterTitle) {
    CanvasItem photos = region(1, Rect(0, 0, 704, 552));
    photos.text = "Photos";
    std::vector<CanvasItem> items{photos};
    for (int n = 0; n < 6; ++n)
        items.push_back(file(2 + n, Rect(32 + 220 * (n % 3), 72 + 234 * (n / 3), 200, 214), photos.id));
    openActive(items, Camera({-200, -200}, 1));
    select({2, 3});
    controller->groupSelection();
    view->endTextEditing();
    const CanvasItem* inner = nullptr;
    for (const auto& [itemID, item] : controller->document().items())
        if (item.kind == ItemKind::region && item.parentID == photos.id) inner = &item;
    ASSERT_TRUE(inner);
    const CanvasItem& outer = item(1);
    EXPECT_EQ(item(2).frame.origin, (Point{32, 72})) << "the grouped cards stay where they were";

    for (double zoom : {1.0, 0.5, 0.25}) {
        SCOPED_TRACE(zoom);
        const BoardDocument& document = controller->document();
        const Rect outerTitle = ItemLayer::headerRowRect(outer, zoom, GroupTitleSpace::measure(&document, outer, zoom));
        const Rect innerTitle = ItemLayer::headerRowRect(*inner, zoom, GroupTitleSpace::measure(&document, *inner, zoom));
        EXPECT_FALSE(outerTitle.intersects(innerTitle));
    }
    loop->advance(1);
    renderFirstHour(*view, "nested-group-titles");
}

}  // namespace tesselwick::testing
