#include <gtest/gtest.h>

#include <memory>

#include "App/Model/AppModelFixture.h"
#include "Shelf/ShelfThumbnail.h"
#include "ShelfViewsFixture.h"

namespace tesselwick {
namespace {

// The thumbnail's key carries the file's modification date from the open
// board's scan, so a changed file is not shown with its old picture.
class ShelfThumbnailDateTest : public ::testing::Test, protected testing::ShelfViewsFixture {
protected:
    testing::AppModelFixture app;
    std::unique_ptr<AppModel> model = app.makeModel();

    void SetUp() override { services.model = [this] { return model.get(); }; }
};

TEST_F(ShelfThumbnailDateTest, TheOpenBoardsDateIsPartOfTheKey) {
    auto board = boardWithCards({"a.txt"});
    runScans();
    const std::string path = tree.path("a.txt");
    auto info = board->infoByPath().find(path);
    ASSERT_NE(info, board->infoByPath().end());
    ASSERT_TRUE(info->second && info->second->modified);
    const Date modified = *info->second->modified;
    model->current.set(board);

    // A picture cached without the date is another file version.
    cache({path, ThumbnailProvider::Size::small, std::nullopt}, testing::FakeIcons::solid(2, 2, Qt::red));
    ShelfThumbnail view(path, 120, services);
    view.load();
    EXPECT_FALSE(view.hasImage());
    ASSERT_EQ(source->starts.size(), 1u);
    source->deliver(0, testing::FakeIcons::solid(3, 3, Qt::red));
    EXPECT_NE(thumbnails->exactCachedImage({path, ThumbnailProvider::Size::small, modified}), nullptr);
    ASSERT_TRUE(view.hasImage());
    EXPECT_EQ(view.image()->width(), 3);
}

TEST_F(ShelfThumbnailDateTest, WithoutAnOpenBoardThereIsNoDate) {
    model->current.set(nullptr);
    const std::string path = "/files/b.jpg";
    cache({path, ThumbnailProvider::Size::small, std::nullopt}, testing::FakeIcons::solid(2, 2, Qt::red));
    ShelfThumbnail view(path, 120, services);
    view.load();
    EXPECT_TRUE(view.hasImage());
    EXPECT_TRUE(source->starts.empty());
}

}  // namespace
}  // namespace tesselwick
