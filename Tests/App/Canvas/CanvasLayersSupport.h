/*
 * Supplies palettes, items, file details and images for tests of item layers, with comparisons
 * that allow for rounding. A test can make an item and a palette, bind them to a layer through one
 * of the two bind helpers, and then check the layer's colours and rectangles. The functions share
 * no state and are inline, so several test files can include the header.
 */
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <cstdint>
#include <vector>

#include "App/Layers/LayerTestSupport.h"
#include "Canvas/ItemLayer.h"

namespace tesselwick::testing {

inline Appearance darkAppearance() {
    Appearance a;
    a.bestMatch = Appearance::Match::dark;
    a.label = QColor(255, 255, 255);
    a.secondaryLabel = QColor(160, 160, 160);
    a.accent = QColor(48, 140, 198);
    return a;
}

inline Palette lightPalette() { return Palette(Appearance::light()); }
inline Palette darkPalette() { return Palette(darkAppearance()); }

inline void expectColor(const LayerColor& c, double r, double g, double b, double a, const char* what = "") {
    EXPECT_NEAR(c.red, r, 0.005) << what;
    EXPECT_NEAR(c.green, g, 0.005) << what;
    EXPECT_NEAR(c.blue, b, 0.005) << what;
    EXPECT_NEAR(c.alpha, a, 0.005) << what;
}
inline void expectColor(const QColor& c, double r, double g, double b, double a, const char* what = "") {
    expectColor(layerColor(c), r, g, b, a, what);
}

inline void expectRect(const Rect& r, const Rect& expected, const char* what = "") {
    EXPECT_NEAR(r.minX(), expected.minX(), 1e-9) << what;
    EXPECT_NEAR(r.minY(), expected.minY(), 1e-9) << what;
    EXPECT_NEAR(r.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(r.height(), expected.height(), 1e-9) << what;
}

// A solid image of the size, one colour.
inline PixelImagePointer solidImage(int width, int height, std::uint32_t argb) {
    // Four bytes per pixel with no padding between rows: 3 by 2 pixels take 24 bytes at a stride
    // of 12.
    std::vector<std::uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    auto* words = reinterpret_cast<std::uint32_t*>(bytes.data());
    for (int i = 0; i < width * height; ++i) words[i] = argb;
    return PixelImage::make(width, height, width * 4, std::move(bytes));
}

inline CanvasItem fileItem(Rect frame, std::string path = "/files/report.pdf") {
    CanvasItem item = CanvasItem::file(std::move(path), frame.origin, frame.size);
    return item;
}

inline FileInfo fileInfo(std::string name, FileCategory category, std::int64_t size = 1500) {
    FileInfo info;
    // Built before name is moved from on the next line; the other way round the path could lose
    // the file name.
    info.path = "/files/" + name;
    info.name = std::move(name);
    info.category = category;
    info.size = size;
    return info;
}

// Binds a file layer the way the canvas does: frame, file, selection, zoom.
inline void bindCard(ItemLayer& layer, const CanvasItem& item, const std::optional<FileInfo>& info,
                     const Palette& palette, bool selected = false, double zoom = 1) {
    // The fields are set first, so the bind and apply calls below already find the new id, zoom
    // and selection in the layer.
    layer.itemID = item.id;
    layer.zoom = zoom;
    layer.isSelected = selected;
    layer.setFrame(item.frame);
    layer.bindFile(item, info, palette);
    layer.applySelection(palette);
    layer.applyZoom(zoom);
}

inline void bindGroup(ItemLayer& layer, const CanvasItem& item, const Palette& palette, int count = 3,
                      bool selected = false, double zoom = 1) {
    layer.itemID = item.id;
    // Unlike a card, a group also gets its item's colour as the tint, set before bindRegion runs.
    layer.tintColor = item.color;
    layer.zoom = zoom;
    layer.isSelected = selected;
    layer.setFrame(item.frame);
    layer.bindRegion(item, palette, count, false);
    layer.applySelection(palette);
    layer.applyZoom(zoom);
}

}  // namespace tesselwick::testing
