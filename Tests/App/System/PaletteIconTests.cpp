/*
 * Compares a SymbolIcons icon that follows the application's palette with one tinted for the
 * colours of the moment, pixel by pixel, while the appearance changes from light to dark and back.
 * An unknown symbol must give a null icon.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>

#include "App/Views/WindowFixture.h"
#include "System/SymbolIcons.h"

namespace tesselwick::testing {

using PaletteIconTest = WindowFixture;

// An icon that follows the palette draws, at each scale and mode, what an icon
// tinted once with the palette's colour of the moment draws.
TEST_F(PaletteIconTest, FollowsThePaletteWithTheSamePixelsAsATintedIcon) {
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active};
    for (const char* symbol : {"folder.badge.plus", "lasso", SymbolIcons::kAIStars}) {
        // Made once, before the appearance changes, so the same icon object has to draw in new
        // colours later.
        const QIcon following = SymbolIcons::icon(symbol);
        ASSERT_FALSE(following.isNull()) << symbol;
        QImage lightPixels;
        // The return to light at the end would show pixels kept from the dark round.
        for (bool dark : {false, true, false}) {
            useAppearance(dark);
            // Made anew after each change, because its colour is fixed when it is created.
            const QIcon tinted = SymbolIcons::icon(symbol, QApplication::palette().color(QPalette::WindowText));
            for (double scale : {1.0, 2.0})
                for (QIcon::Mode mode : modes) {
                    const QImage drawn = following.pixmap(QSize(16, 16), scale, mode).toImage();
                    EXPECT_EQ(drawn, tinted.pixmap(QSize(16, 16), scale, mode).toImage())
                        << symbol << (dark ? " dark " : " light ") << scale << " " << mode;
                    // The size in real pixels grows with the scale: 16 by 16 at 1 and 32 by 32 at
                    // 2.
                    EXPECT_EQ(drawn.size(), QSize(16, 16) * scale) << symbol;
                }
            const QImage now = following.pixmap(QSize(16, 16), 2.0).toImage();
            if (lightPixels.isNull()) lightPixels = now;
            // The first round is light and supplies the reference, so light rounds must equal it
            // and the dark one must differ. Without this, two icons that both ignored the palette
            // would pass the comparison above.
            EXPECT_EQ(now == lightPixels, !dark) << symbol;
        }
    }
    EXPECT_TRUE(SymbolIcons::icon("no.such.symbol").isNull());
}

}  // namespace tesselwick::testing
