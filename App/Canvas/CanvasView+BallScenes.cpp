/*
 * Gathers what is needed to draw a group turning from a ball into an open region or back. look()
 * captures one state of a group: its title, chevron, ball square and, for a live ball, the tiles.
 * prepareBallTransition() records such looks, and scene() joins a ball look and an open look into
 * cards, colours and rectangles, together with the ids of the members to hide. Both looks use
 * canvas coordinates, so they can be combined directly.
 */
#include <algorithm>

#include "Canvas/BallGeometry.h"
#include "Canvas/CanvasView.h"
#include "Canvas/IconImage.h"
#include "Layers/LayerClock.h"
#include "System/PixelImageQt.h"

namespace tesselwick {

namespace {

// Header units between the header's left edge and the title's, and the chevron's.
constexpr double kTitleIndent = 34;
// Like the title's indent, multiplied by the header's scale before use.
constexpr double kChevronIndent = 15;
constexpr double kChevronSide = 10;

}  // namespace

// Ids that are not in the document or are not regions are skipped. The second argument is ignored.
void CanvasView::prepareBallTransition(const std::vector<UUID>& ids, bool) {
    auto board = controller_.lock();
    if (!board) return;
    std::vector<GroupLook> looks;
    for (const UUID& id : ids)
        if (const CanvasItem* item = board->document().find(id); item && item->kind == ItemKind::region)
            looks.push_back(look(*item));
    transitions_.record(std::move(looks));
}

GroupLook CanvasView::look(const CanvasItem& region) const {
    const std::string text = region.text.value_or(std::string(GroupHeaderLayout::kUntitled));
    const Rect& frame = region.frame;
    const double minX = frame.minX(), minY = frame.minY(), width = frame.width(), height = frame.height();
    const TitleSpace space = titleSpace(region);
    const HeaderLayout layout = region.isCollapsed
                                    ? ItemLayer::ballHeaderLayout(text, Size{width, height}, camera().zoom, space)
                                    : ItemLayer::openHeaderLayout(text, width, camera().zoom, space);
    const double k = layout.scale;
    // Centres a ball's title in the width right of the indent: a header 200 wide with a title of
    // 100 gives (200 - 34 - 100) / 2 = 33. It stays at 0 when the title fills the room, and for an
    // open group, whose title starts at the left.
    const double inset =
        region.isCollapsed
            ? std::max((layout.width - kTitleIndent - ItemLayer::fitTitle(text, layout.width - kTitleIndent).width) / 2,
                       0.0)
            : 0;
    const double headerX = minX + layout.origin.x, headerY = minY + layout.origin.y;

    GroupLook look;
    look.region = region;
    look.title.text = text;
    look.title.origin = {headerX + k * (inset + kTitleIndent), headerY + k * layout.fit.topInset()};
    look.title.fontSize = k * layout.fit.size;
    look.title.chevron = Rect(headerX + k * (inset + kChevronIndent), headerY + kChevronIndent * k, kChevronSide * k,
                              kChevronSide * k);
    // The square the group's item layer gives its ball; none for a group too small for one.
    const double side = std::max(std::min(height - 56, width) - 8, 0.0);
    // Centred across the frame and 4 below its top. A frame 200 wide and 240 high gives min(184,
    // 200) - 8 = 176, so the square starts 12 in from the left.
    look.ballRect = Rect(minX + width / 2 - side / 2, minY + 4, side, side);

    auto live = layers_.find(region.id);
    // An open group, or one without a layer, returns with no tiles.
    if (!region.isCollapsed || live == layers_.end()) return look;
    const BallLayer& ball = *live->second->ball;
    // The ball keeps turning, so its tiles are taken at the angle it reaches kSceneLookAhead from
    // now.
    const double angle = ballAngle(LayerClock::shared().now() + kSceneLookAhead);
    const auto placed = ball.placements(angle);
    const Rect ballFrame = ball.frame();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const BallLayer::Item& item = ball.items()[i];
        // Placements are relative to the ball layer, so the ball's offset in the group and the
        // group's origin are added. Index i must mean the same tile in placed and in items().
        look.tiles[item.id] = {placed[i].frame.offsetBy(minX + ballFrame.minX(), minY + ballFrame.minY()),
                               placed[i].depth, item.image};
    }
    return look;
}

std::pair<BallScene, std::vector<UUID>> CanvasView::scene(const GroupLook& ball, const GroupLook& open) const {
    const std::vector<CanvasItem> members = ballMembers(open.region.id);
    std::vector<const CanvasItem*> onBall, others;
    for (const CanvasItem& member : members) (ball.tiles.count(member.id) ? onBall : others).push_back(&member);
    // Members on the ball all get a card, even beyond kMaxCards; the room for others is then 0
    // instead of negative.
    const int room = static_cast<int>(onBall.size()) > BallScene::kMaxCards
                         ? 0
                         : BallScene::kMaxCards - static_cast<int>(onBall.size());
    std::vector<const CanvasItem*> chosen = onBall;
    for (const CanvasItem* member : spread(others, room)) chosen.push_back(member);

    BallScene result;
    for (const CanvasItem* member : chosen) {
        // A member without a tile on the ball keeps no tile frame and a middle depth of 0.5.
        BallScene::Card card{member->id, bestImage(*member), member->frame, std::nullopt, 0.5};
        if (auto tile = ball.tiles.find(member->id); tile != ball.tiles.end()) {
            card.tile = tile->second.frame;
            card.depth = tile->second.depth;
            if (card.image.isNull()) card.image = tile->second.image;
        }
        result.cards.push_back(std::move(card));
    }
    const CanvasColor color = open.region.color.value_or(CanvasColor::blue);
    result.fill = canvasQColor(color, palette_.isDark ? 0.13 : 0.1);
    result.glow = canvasQColor(color);
    result.chevronColor = canvasQColor(color);
    result.textColor = palette_.text;
    result.ballRect = ball.ballRect;
    result.openRect = open.region.frame;
    result.ballTitle = ball.title;
    result.openTitle = open.title;
    result.pixelsPerPoint = pixelsPerPoint();

    // Covers every member, including those that got no card.
    std::vector<UUID> hidden;
    hidden.reserve(members.size());
    for (const CanvasItem& member : members) hidden.push_back(member.id);
    return {std::move(result), std::move(hidden)};
}

// Tries the image the live layer shows, then a cached medium and a cached small thumbnail, and
// last the file's icon. An item with neither a shown image nor a path gives a null image, which
// scene() may replace with the tile's.
QImage CanvasView::bestImage(const CanvasItem& item) const {
    if (auto live = layers_.find(item.id); live != layers_.end())
        if (PixelImagePointer shown = live->second->currentImage()) return qImage(shown);
    if (!item.path) return {};
    auto board = controller_.lock();
    std::optional<FileInfo> info = board ? board->info(item) : std::nullopt;
    for (ThumbnailProvider::Size size : {ThumbnailProvider::Size::medium, ThumbnailProvider::Size::small})
        if (PixelImagePointer cached =
                services_.thumbnails->exactCachedImage({*item.path, size, info ? info->modified : std::nullopt}))
            return qImage(cached);
    return qImage(iconImage(*services_.thumbnails, *item.path));
}

// Device pixels per canvas unit: a backing scale of 2 at zoom 1.5 gives 3.
double CanvasView::pixelsPerPoint() const { return backingScale() * camera().zoom; }

}  // namespace tesselwick
