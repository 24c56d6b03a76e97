/*
 * Checks that an item layer taken back for reuse shows the same as a new one. A case binds a layer
 * to one item, prepares it for reuse and binds it to a second item, while a fresh layer is bound
 * to the second item only. Both layer trees are written out as text and compared, so anything left
 * over from the first item appears as a difference in the strings. A further test looks at the
 * fields right after prepareForReuse(), before another binding can cover them up.
 */
#include <functional>
#include <sstream>

#include "CanvasLayersSupport.h"

namespace tesselwick {
namespace {

using namespace testing;

std::ostream& operator<<(std::ostream& out, const LayerColor& c) {
    return out << "rgba(" << c.red << "," << c.green << "," << c.blue << "," << c.alpha << ")";
}
// Streams write six significant digits by default, so 33.3333331 and 33.3333334 come out alike and
// rounding noise does not fail a comparison.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.minX() << "," << r.minY() << "," << r.width() << "," << r.height() << ")";
}

// What a layer tree shows, property by property; hidden subtrees and
// properties that cannot show (a border of width 0, a shadow of opacity 0) are left out.
void dump(const Layer& layer, std::ostream& out, const std::string& path) {
    // Written before the early return, so a layer hidden in one tree and shown in the other still
    // counts as a difference.
    out << path << " hidden=" << layer.isHidden() << "\n";
    if (layer.isHidden()) return;
    const LayerState& s = layer.modelState();
    // Contents are compared by the address of their pixels. Copies of one QImage share a buffer
    // and match; equal pixels in separate buffers would not, which is why the bindings hand the
    // same image to both layers.
    out << path << " frame=" << layer.frame() << " bounds=" << s.bounds << " anchor=" << s.anchorPoint.x << ","
        << s.anchorPoint.y << " opacity=" << s.opacity << " masks=" << s.masksToBounds
        << " contents=" << static_cast<const void*>(s.contents.constBits()) << " gravity=" << int(s.contentsGravity)
        << " scale=" << s.contentsScale << " background=" << s.backgroundColor << " radius=" << s.cornerRadius;
    for (const auto& row : s.transform.m)
        for (double v : row) out << " " << v;
    // A radius of 0 makes the corner choice and curve invisible, so leftovers there are allowed.
    if (s.cornerRadius > 0) out << " corners=" << s.maskedCorners << " curve=" << int(s.cornerCurve);
    if (s.borderWidth > 0) out << " border=" << s.borderWidth << " " << s.borderColor;
    if (s.shadowOpacity > 0)
        out << " shadow=" << s.shadowOpacity << " " << s.shadowRadius << " " << s.shadowOffset.width << ","
            << s.shadowOffset.height << " path=" << (s.shadowPath ? s.shadowPath->boundingRect() : Rect());
    // The casts add what a kind of layer has beyond the common state; a layer of none of these
    // kinds ends with the common part.
    if (auto* text = dynamic_cast<const TextLayer*>(&layer))
        out << " text=" << text->string() << " font=" << text->fontFamily() << "/" << text->fontSize() << "/"
            << text->fontWeight() << " colour=" << text->foregroundColor() << " align=" << int(text->alignmentMode())
            << " wrap=" << text->isWrapped() << " truncate=" << int(text->truncationMode());
    // A path is summed up by its bounding box and number of verbs, so two shapes that agree in
    // both are not told apart.
    if (auto* shape = dynamic_cast<const ShapeLayer*>(&layer))
        out << " path=" << shape->path().boundingRect() << " " << shape->path().verbs().size() << " fill=" << shape->fillColor();
    if (auto* gradient = dynamic_cast<const GradientLayer*>(&layer)) {
        out << " gradient=" << int(gradient->type());
        for (const LayerColor& c : gradient->colors()) out << " " << c;
        for (double l : gradient->locations()) out << " @" << l;
    }
    out << "\n";
    // Sublayers are named by position, so their order counts too: item/0/2 is the third sublayer
    // of the item's first one.
    int index = 0;
    for (const auto& sublayer : layer.sublayers()) dump(*sublayer, out, path + "/" + std::to_string(index++));
}

std::string dumped(const Layer& layer) {
    std::ostringstream out;
    dump(layer, out, "item");
    return out.str();
}

using Binding = std::function<void(ItemLayer&)>;

// The images are fields so that both layers of a case get the same buffers, as the address
// comparison in dump() requires.
class ReuseTest : public LayerTest {
protected:
    Palette light = lightPalette();
    PixelImagePointer photo = solidImage(300, 200, 0xff336699);
    PixelImagePointer frame = solidImage(300, 200, 0xffaa3322);
    PixelImagePointer icon = solidImage(64, 64, 0xff888888);

    Binding card(const std::string& name, FileCategory category, Size size, PixelImagePointer thumbnail, bool isIcon,
                 bool selected = false) {
        CanvasItem item = fileItem(Rect({30, 40}, size), "/files/" + name);
        FileInfo info = fileInfo(name, category);
        // Captures copies of the item, its information and the thumbnail, since the binding runs
        // after this function has returned. The palette is reached through this, so a binding must
        // not outlive the fixture.
        return [=, this](ItemLayer& layer) {
            layer.tintColor = CanvasColor::pink;
            bindCard(layer, item, info, light, selected);
            layer.setThumbnail(thumbnail, isIcon);
        };
    }
    Binding group(Rect frame, bool collapsed, bool row, bool selected, std::optional<std::string> subtitle) {
        // A row gets no colour and other groups get teal, so changing between the two also tests
        // that the old tint goes away.
        CanvasItem item = CanvasItem::region("Trips", frame, row ? std::nullopt : std::optional(CanvasColor::teal));
        item.isCollapsed = collapsed;
        if (row) item.role = RegionRole::row;
        item.subtitle = subtitle;
        return [=, this](ItemLayer& layer) { bindGroup(layer, item, light, 5, selected, 0.4); };
    }
};

TEST_F(ReuseTest, APooledLayerShowsWhatAFreshOneShows) {
    struct Case {
        const char* what;
        ItemKind kind;
        Binding a, b;
    };
    Binding plain = card("report.pdf", FileCategory::pdf, {200, 214}, icon, true, true);
    Binding plainThumb = card("notes.pdf", FileCategory::pdf, {200, 214}, photo, false);
    Binding media = card("beach.jpg", FileCategory::image, {200, 133}, photo, false, true);
    Binding mediaIcon = card("raw.jpg", FileCategory::image, {200, 214}, icon, true);
    // Goes beyond binding to leave as much behind as it can: a duration, the laid out video
    // chrome, hover and a scrub frame in place of the photo. The card is bound first, as the later
    // steps change the layer it has set up.
    Binding video = [&](ItemLayer& layer) {
        card("clip.mp4", FileCategory::video, {200, 113}, photo, false)(layer);
        layer.videoDuration = 95;
        layer.layoutVideoChrome();
        layer.setHovered(true);
        layer.showScrub(frame, 0.4);
    };
    // Changes are tried in both directions, because what can be left over depends on what the
    // first item showed. Selection, subtitle and thumbnail kind vary between the two sides as
    // well.
    const std::vector<Case> cases{
        {"plain to media", ItemKind::file, plain, media},
        {"media to plain", ItemKind::file, media, plainThumb},
        {"video to image", ItemKind::file, video, mediaIcon},
        {"image to video", ItemKind::file, media, video},
        {"video to plain", ItemKind::file, video, plain},
        {"open to collapsed", ItemKind::region, group({0, 0, 500, 400}, false, false, true, "Summer"),
         group({0, 0, 300, 356}, true, false, false, std::nullopt)},
        {"collapsed to open", ItemKind::region, group({0, 0, 300, 356}, true, false, true, std::nullopt),
         group({0, 0, 500, 400}, false, false, false, "Summer")},
        {"row to group", ItemKind::region, group({0, 0, 800, 260}, false, true, false, std::nullopt),
         group({0, 0, 500, 400}, false, false, true, std::nullopt)},
        {"group to row", ItemKind::region, group({0, 0, 500, 400}, false, false, true, "Summer"),
         group({0, 0, 800, 260}, false, true, false, std::nullopt)},
    };
    for (const Case& c : cases) {
        auto pooled = ItemLayer::make(c.kind);
        c.a(*pooled);
        // The step under test: without it the second binding alone would have to undo the first.
        pooled->prepareForReuse();
        c.b(*pooled);
        auto fresh = ItemLayer::make(c.kind);
        c.b(*fresh);
        EXPECT_EQ(dumped(*pooled), dumped(*fresh)) << c.what;
    }
}

TEST_F(ReuseTest, PrepareForReuseClearsTheBindingState) {
    auto layer = ItemLayer::make(ItemKind::file);
    card("beach.jpg", FileCategory::image, {200, 133}, photo, false, true)(*layer);
    // Set by hand, because the binding above goes straight to the layer and involves no provider.
    layer->thumbnailKey = ThumbnailProvider::Key{"/files/beach.jpg", ThumbnailProvider::Size::small, std::nullopt};
    layer->setHovered(true);
    layer->prepareForReuse();
    EXPECT_FALSE(layer->itemID);
    EXPECT_FALSE(layer->thumbnailKey);
    EXPECT_FALSE(layer->currentImage());
    EXPECT_TRUE(layer->thumb->contents().isNull());
    // The card was bound with a photo that is not an icon, so true here can only come from the
    // reset.
    EXPECT_TRUE(layer->thumbIsIcon);
    // The photo was 300 by 200; a cleared layer is expected to go back to square.
    EXPECT_EQ(layer->thumbAspect, 1);
    EXPECT_FALSE(layer->isSelected);
    EXPECT_FALSE(layer->isHovered);
}

}  // namespace
}  // namespace tesselwick
