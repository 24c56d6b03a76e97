/*
 * Checks that pngData renders an icon as PNG bytes of the requested square size with an alpha
 * channel, scaling a smaller pixmap up, and gives an empty string for a null icon.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "Views/IconPNG.h"

namespace tesselwick::testing {
namespace {

TEST(IconPNG, RendersTheIconAtTheGivenSide) {
    QPixmap small(16, 16);
    small.fill(Qt::red);
    std::string png = pngData(QIcon(small), 512);
    ASSERT_FALSE(png.empty());
    QImage image = QImage::fromData(QByteArray::fromStdString(png), "PNG");
    EXPECT_EQ(image.size(), QSize(512, 512));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixelColor(256, 256), QColor(Qt::red));

    EXPECT_EQ(pngData(QIcon(), 512), "");
}

}  // namespace
}  // namespace tesselwick::testing
