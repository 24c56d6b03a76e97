#include "App/Model/SearchFixture.h"
#include "CanvasViewFixture.h"

namespace tesselwick::testing {

class CanvasViewHighlight : public CanvasViewFixture {
public:
    std::shared_ptr<TableFileInfoReader> table = std::make_shared<TableFileInfoReader>();

    CanvasViewHighlight() { fileInfoReader = table; }

    // A file card whose file has this name.
    CanvasItem named(int n, const std::string& name, Rect frame, std::optional<UUID> parent = std::nullopt) {
        return table->add(file(n, frame, parent), name, kModified);
    }

    // Lets the search index build.
    void settle() { runUntilIdle(*loop, *workers); }

    double opacityOf(int n) const { return liveLayers().at(id(n))->opacity(); }

    static constexpr Date kModified{700000000};
};

// While a search highlights some cards, every other file card fades; notes,
// labels and groups never do, and neither does anything once the search ends.
TEST_F(CanvasViewHighlight, OnlyFileCardsOutsideTheHighlightFade) {
    record.camera = Camera({-20, -20}, 1);
    seed({region(5, Rect(0, 0, 700, 300)), named(1, "garden.txt", Rect(20, 60, 200, 214), id(5)),
          named(2, "invoice.txt", Rect(240, 60, 200, 214), id(5)), note(3, Rect(20, 320, 160, 160)),
          label(4, Rect(200, 320, 300, 40))});
    makeView(true);
    settle();
    controller->setSearchText("garden");
    ASSERT_TRUE(controller->highlight().has_value());
    struct Expected {
        int item;
        double opacity;
    };
    const Expected searching[] = {{1, 1}, {2, CanvasView::kDimmedOpacity}, {3, 1}, {4, 1}, {5, 1}};
    for (const auto& e : searching) EXPECT_DOUBLE_EQ(opacityOf(e.item), e.opacity) << "item " << e.item;

    // Layers bound while the search holds fade too: away and back again.
    view->setCamera(Camera({-20, 5000}, 1), false);
    view->setCamera(Camera({-20, -20}, 1), false);
    for (const auto& e : searching) EXPECT_DOUBLE_EQ(opacityOf(e.item), e.opacity) << "rebound item " << e.item;

    controller->setSearchText("");
    for (int n : {1, 2, 3, 4, 5}) EXPECT_DOUBLE_EQ(opacityOf(n), 1) << "after the search, item " << n;
}

// The overview draws a faded card as a plain square in the card border colour,
// without its thumbnail; a highlighted one keeps its thumbnail.
TEST_F(CanvasViewHighlight, TheOverviewDrawsFadedCardsWithoutTheirThumbnails) {
    record.camera = Camera({-20, -20}, 0.5);
    seed({named(1, "garden.txt", Rect(0, 0, 200, 214)), named(2, "invoice.txt", Rect(220, 0, 200, 214))});
    makeView(true);
    settle();
    for (int n : {1, 2}) {
        ThumbnailProvider::Key key{"/files/" + std::to_string(n), ThumbnailProvider::Size::small, kModified};
        key.path = *controller->document().find(id(n))->path;
        thumbnails->request(key, std::make_shared<int>(0), [](PixelImagePointer) {});
    }
    for (std::size_t i = 0; i < thumbnailSource->started.size(); ++i)
        thumbnailSource->answer(i, solidImage(0xff2080e0, 256, 256));
    loop->runPending();
    controller->setSearchText("garden");
    view->setCamera(Camera({-20, -20}, 0.05), false);
    workers->runAll();
    loop->runPending();
    ASSERT_TRUE(overview().isOn());
    QImage bitmap = overviewLayer()->contents();
    ASSERT_FALSE(bitmap.isNull());
    // The middle of each card's thumbnail area, in the bitmap (its bounds start 4 points before the cards).
    Rect bounds = overviewLayer()->frame();
    auto probe = [&](double x, double y) {
        return bitmap.pixelColor(static_cast<int>((x - bounds.origin.x) * bitmap.width() / bounds.size.width),
                                 static_cast<int>((y - bounds.origin.y) * bitmap.height() / bounds.size.height));
    };
    EXPECT_EQ(probe(100, 78), QColor(0x20, 0x80, 0xe0)) << "the highlighted card's thumbnail";
    QColor faded = probe(320, 78), border = viewPalette().cardBorder;
    for (auto channel : {&QColor::red, &QColor::green, &QColor::blue, &QColor::alpha})
        EXPECT_NEAR((faded.*channel)(), (border.*channel)(), 2) << "the faded card's square";
}

}  // namespace tesselwick::testing
