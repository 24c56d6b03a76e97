/*
 * Follows a thumbnail view from choosing a size, through the provider's cache or a request to the
 * fake source, to the pixels it paints, and then does the same for a stack of them. Cached
 * pictures go in before the view loads, and source->starts then shows whether the view asked for
 * more. A request stays open until the test calls deliver(). Painting is checked by rendering onto
 * white and reading single pixels where wrong scaling, padding or card order would give another
 * colour.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <set>

#include "Shelf/ShelfThumbnail.h"
#include "Shelf/ThumbnailStack.h"
#include "ShelfViewsFixture.h"

namespace tesselwick {
namespace {

using Size = ThumbnailProvider::Size;

struct SizeCase {
    double pixels;
    Size wanted;
};

class ShelfThumbnailSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ShelfThumbnailSize, TheSmallestSizeThatCoversThePixels) {
    EXPECT_EQ(ShelfThumbnail::wantedSize(GetParam().pixels), GetParam().wanted);
}

// 256 still counts as covered by small. Nothing bigger than large exists, so 2000 pixels settle
// for it too.
INSTANTIATE_TEST_SUITE_P(Pixels, ShelfThumbnailSize,
                         ::testing::Values(SizeCase{120, Size::small}, SizeCase{256, Size::small},
                                           SizeCase{300, Size::medium}, SizeCase{600, Size::large},
                                           SizeCase{1024, Size::large}, SizeCase{2000, Size::large}));

struct MediaCase {
    const char* path;
    bool media;
};

class ShelfThumbnailMedia : public ::testing::TestWithParam<MediaCase> {};

TEST_P(ShelfThumbnailMedia, ImagesAndMoviesByExtension) {
    EXPECT_EQ(ShelfThumbnail::isMedia(GetParam().path), GetParam().media) << GetParam().path;
}

// The match ignores case and looks at the file name's extension alone: the dot in /a.jpg/README
// belongs to the folder.
INSTANTIATE_TEST_SUITE_P(Paths, ShelfThumbnailMedia,
                         ::testing::Values(MediaCase{"/a/photo.jpeg", true}, MediaCase{"/a/PHOTO.JPG", true},
                                           MediaCase{"/a/clip.mov", true}, MediaCase{"/a/paper.pdf", false},
                                           MediaCase{"/a/notes.txt", false}, MediaCase{"/a/README", false},
                                           MediaCase{"/a/file.qqzzx", false}, MediaCase{"/a.jpg/README", false}));

class ShelfThumbnailTest : public ::testing::Test, protected testing::ShelfViewsFixture {
protected:
    static constexpr const char* kPath = "/files/photo.jpg";

    // Each size's picture has its own width, so the one shown tells which.
    static int widthOf(Size size) {
        switch (size) {
        case Size::small: return 2;
        case Size::medium: return 3;
        case Size::large: return 4;
        }
        return 0;
    }
    // The key has no date, like the view's own, as the fixture supplies no model. cache() also
    // removes the start it caused, so source->starts is left for the view's requests.
    void cacheSize(const std::string& path, Size size) {
        cache({path, size, std::nullopt}, testing::FakeIcons::solid(widthOf(size), 2, Qt::red));
    }
    static QImage render(ShelfThumbnail& view) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

// Each case sets exactly one of shown and requestedBox, because a picture found in the cache, even
// a smaller one, leaves nothing to request.
struct CacheCase {
    const char* name;
    double pixels;
    std::set<Size> cached;
    std::optional<Size> shown;       // the picture taken from the cache
    std::optional<int> requestedBox;  // the size asked for when none is cached
};

class ShelfThumbnailCache : public ShelfThumbnailTest, public ::testing::WithParamInterface<CacheCase> {};

// For 600 pixels with small and medium cached, large is wanted but missing and medium is next, so
// the picture is 3 wide and no start is recorded.
TEST_P(ShelfThumbnailCache, TakesTheWantedSizeElseASmallerOneElseAsks) {
    const CacheCase& row = GetParam();
    for (Size size : row.cached) cacheSize(kPath, size);
    ShelfThumbnail view(kPath, row.pixels, services);
    view.load();
    if (row.shown) {
        ASSERT_TRUE(view.hasImage());
        EXPECT_EQ(view.image()->width(), widthOf(*row.shown));
    } else {
        EXPECT_FALSE(view.hasImage());
    }
    if (row.requestedBox) {
        ASSERT_EQ(source->starts.size(), 1u);
        EXPECT_EQ(source->starts[0].path, kPath);
        EXPECT_EQ(source->starts[0].box, *row.requestedBox);
    } else {
        EXPECT_TRUE(source->starts.empty()) << "nothing requested";
    }
}

// The fallback goes downwards, nearest size first, and not up: with large cached, 300 pixels still
// ask for a 512 box.
INSTANTIATE_TEST_SUITE_P(
    Cached, ShelfThumbnailCache,
    ::testing::Values(CacheCase{"NothingCachedAsksSmall", 120, {}, std::nullopt, 256},
                      CacheCase{"NothingCachedAsksMedium", 300, {}, std::nullopt, 512},
                      CacheCase{"NothingCachedAsksLarge", 2000, {}, std::nullopt, 1024},
                      CacheCase{"WantedSizeCached", 300, {Size::medium, Size::small}, Size::medium, std::nullopt},
                      CacheCase{"SmallerSizeServesMedium", 300, {Size::small}, Size::small, std::nullopt},
                      CacheCase{"LargeFallsBackToMediumFirst", 600, {Size::small, Size::medium}, Size::medium,
                                std::nullopt},
                      CacheCase{"LargeFallsBackToSmall", 2000, {Size::small}, Size::small, std::nullopt},
                      CacheCase{"ALargerSizeIsNotUsed", 300, {Size::large}, std::nullopt, 512},
                      CacheCase{"ALargerSizeIsNotUsedForSmall", 120, {Size::medium}, std::nullopt, 256}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShelfThumbnailTest, ShowingLoadsAndTheDeliveredImageIsShown) {
    auto view = std::make_unique<ShelfThumbnail>(kPath, 300, services);
    view->resize(100, 80);
    EXPECT_TRUE(source->starts.empty());
    view->show();
    ASSERT_EQ(source->starts.size(), 1u);
    int changes = 0;
    // Set after show() has made the request, so the count covers the delivery alone.
    view->setChanged([&] { ++changes; });
    source->deliver(0, testing::FakeIcons::solid(8, 8, Qt::red));
    EXPECT_TRUE(view->hasImage());
    EXPECT_EQ(changes, 1);
}

TEST_F(ShelfThumbnailTest, AFailedRequestKeepsTheIcon) {
    ShelfThumbnail view(kPath, 120, services);
    view.load();
    source->deliver(0, nullptr);
    EXPECT_FALSE(view.hasImage());
}

TEST_F(ShelfThumbnailTest, AnImageArrivingAfterTheViewIsGoneIsHarmless) {
    {
        // The view dies with its request open. The fake source ignores cancel() and keeps the
        // completion, so deliver() still runs it, and the picture must reach the cache without
        // touching the view.
        ShelfThumbnail view(kPath, 120, services);
        view.load();
    }
    ASSERT_EQ(source->starts.size(), 1u);
    source->deliver(0, testing::FakeIcons::solid(2, 2, Qt::red));
    EXPECT_NE(thumbnails->exactCachedImage({kPath, Size::small, std::nullopt}), nullptr) << "kept for the next view";
}

TEST_F(ShelfThumbnailTest, MediaFillsTheFrame) {
    cacheSize(kPath, Size::small);
    ShelfThumbnail view(kPath, 120, services);
    view.resize(60, 40);
    view.load();
    const QImage image = render(view);
    // The square 2 × 2 picture has to grow to 60 × 60 to fill 60 × 40. Fitted inside instead it
    // would be 40 wide, from x 10 to 50, and both corner points would miss it.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red)) << "cropped to fill, corners included";
    EXPECT_EQ(image.pixelColor(58, 38), QColor(Qt::red));
}

TEST_F(ShelfThumbnailTest, ADocumentOrUnknownTypeIsFittedWithPadding) {
    for (const char* path : {"/files/paper.pdf", "/files/data.qqzzx", "/files/README"}) {
        cache({path, Size::small, std::nullopt}, testing::FakeIcons::solid(10, 10, Qt::red));
        ShelfThumbnail view(path, 120, services);
        view.resize(60, 40);
        view.load();
        const QImage image = render(view);
        // Padding of 8 leaves 44 × 24 of the 60 × 40 frame, so the square picture is at most 24 ×
        // 24, within x 18 to 42 and y 8 to 32. The centre lies in it, the other two points
        // outside.
        EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::red)) << path;
        EXPECT_NE(image.pixelColor(30, 3), QColor(Qt::red)) << path << ": 8 points of padding";
        EXPECT_NE(image.pixelColor(1, 20), QColor(Qt::red)) << path;
    }
}

TEST_F(ShelfThumbnailTest, WithoutAnImageTheIconIsFittedWithLargerPadding) {
    ShelfThumbnail view(kPath, 120, services);
    view.resize(60, 60);
    // load() has not been called, so the icon is painted. The padding leaves 60 - 2 × 14 = 32
    // points, from 14 to 46: y 12 is outside, and y 15 is just inside, where edge smoothing may
    // change the grey but must not leave white.
    const QImage image = render(view);
    EXPECT_EQ(image.pixelColor(30, 30), QColor(128, 128, 128));
    EXPECT_NE(image.pixelColor(30, 12), QColor(128, 128, 128)) << "14 points of padding";
    EXPECT_NE(image.pixelColor(30, 15), QColor(Qt::white)) << "the icon starts at the padding";
}

struct PlacementCase {
    int index;
    double degrees;
    double dx;
};

class ThumbnailStackPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ThumbnailStackPlacement, FansTheCards) {
    const auto placed = ThumbnailStack::placement(GetParam().index);
    // The corner is (36 - 22) / 2 = 7 and (32 - 28) / 2 = 2. It is the same for each index tested;
    // tilt and shift come separately.
    EXPECT_EQ(placed.frame, QRectF(7, 2, 22, 28)) << "22 × 28, centred in the 36 × 32 box";
    EXPECT_DOUBLE_EQ(placed.degrees, GetParam().degrees);
    EXPECT_DOUBLE_EQ(placed.dx, GetParam().dx);
}

// Each further card turns by 7 degrees more and moves 5 points to the right.
INSTANTIATE_TEST_SUITE_P(Three, ThumbnailStackPlacement,
                         ::testing::Values(PlacementCase{0, -4, -5}, PlacementCase{1, 3, 0}, PlacementCase{2, 10, 5}));

TEST_F(ShelfThumbnailTest, TheStackPaintsTheFirstFileOnTop) {
    const std::vector<std::string> paths{"/s/a.jpg", "/s/b.jpg", "/s/c.jpg"};
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int n = 0; n < 3; ++n) cache({paths[n], Size::small, std::nullopt}, testing::FakeIcons::solid(22, 28, colours[n]));
    ThumbnailStack stack(paths, services);
    stack.show();
    ASSERT_EQ(stack.thumbnails().size(), 3u);
    for (auto* thumbnail : stack.thumbnails()) EXPECT_TRUE(thumbnail->hasImage());
    QImage image(stack.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    stack.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPointF centre = stack.box().center();
    // The first card's centre, 5 points left; the last card's right part alone.
    EXPECT_EQ(image.pixelColor((centre + QPointF(-5, 0)).toPoint()), QColor(Qt::red));
    // Leaving the slight tilt aside, the 22-point cards are centred at -5, 0 and 5, so their right
    // edges are at 6, 11 and 16: 13 is on the third alone.
    EXPECT_EQ(image.pixelColor((centre + QPointF(13, 0)).toPoint()), QColor(Qt::blue));
    // At 8 the first card has ended while the second and third overlap, so green shows that the
    // second lies above the third.
    EXPECT_EQ(image.pixelColor((centre + QPointF(8, -12)).toPoint()), QColor(Qt::green));
}

}  // namespace
}  // namespace tesselwick
