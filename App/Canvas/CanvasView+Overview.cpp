#include <cmath>

#include "Canvas/CanvasView.h"
#include "Canvas/QuietTransaction.h"
#include "Layout/CardSizing.h"

namespace tesselwick {

namespace {

// Beyond this many, the layers of moved items cost more to paint every frame
// than one new bitmap costs to draw.
constexpr std::size_t kMostMovingLayers = 100;

}  // namespace

void CanvasView::renderOverview() {
    auto board = controller_.lock();
    if (!board) return;
    const BoardDocument& document = board->document();
    const auto& highlight = board->highlight();
    OverviewRenderer::Snapshot snapshot;
    auto frames = std::make_shared<OverviewGestureItems::Frames>();
    std::optional<Rect> bounds;
    for (const auto& [id, item] : document.items()) {
        if (!traits(item.kind).inOverviewBitmap || document.isHidden(id)) continue;
        // A frame that is not finite would make the union NaN.
        if (!item.frame.isFinite()) continue;
        bounds = bounds ? bounds->united(item.frame) : item.frame;
        OverviewRenderer::Element element;
        element.frame = item.frame;
        switch (item.kind) {
            case ItemKind::file: {
                std::optional<FileInfo> info = board->info(item);
                if (item.path)
                    element.image = services_.thumbnails->exactCachedImage(
                        {*item.path, ThumbnailProvider::Size::small, info ? info->modified : std::nullopt});
                element.color = palette_.category(info ? info->category : FileCategory::other);
                element.isMedia = CardSizing::isMedia(info ? std::optional(info->category) : std::nullopt);
                if (highlight && !highlight->count(id)) {
                    element.color = palette_.cardBorder;
                    element.image = nullptr;
                }
                break;
            }
            case ItemKind::note: {
                RGBColor rgb = canvasColorRGB(item.color.value_or(CanvasColor::yellow));
                double k = palette_.isDark ? 0.82 : 1;
                element.color = QColor::fromRgbF(rgb.red * k, rgb.green * k, rgb.blue * k);
                element.isNote = true;
                break;
            }
            case ItemKind::label:
                element.color = palette_.cardBorder;
                element.isNote = true;
                break;
            case ItemKind::region:
            case ItemKind::connector:
                break;  // not in the bitmap
        }
        snapshot.items.push_back(std::move(element));
        frames->emplace_back(id, item.frame);
    }
    if (!bounds) {
        overview_.clear();
        QuietTransaction quiet;
        overviewLayer_->setHoles({});
        overviewLayer_->setBitmap(QImage());
        return;
    }
    snapshot.bounds = bounds->insetBy(-4, -4);
    snapshot.cardColor = palette_.card;
    double scale = camera().zoom * backingScale();
    // The result arrives through a task that checks the view still exists.
    struct Result {
        QImage image;
        Rect frame;
        std::uint64_t token = 0;
    };
    auto result = std::make_shared<Result>();
    auto show = onView([result, frames](CanvasView& view) {
        bool forgot = view.overview_.shown(frames, result->token);
        {
            QuietTransaction quiet;
            view.overviewLayer_->setBitmap(result->image);
            view.overviewLayer_->setFrame(result->frame);
            view.overviewLayer_->setHoles(view.overview_.moving().holes());
        }
        if (forgot) view.updateVisible();  // the bitmap shows them now: their layers go
    });
    result->token = overview_.render(std::move(snapshot), scale, [result, show](QImage image, Rect frame) {
        result->image = std::move(image);
        result->frame = frame;
        show();
    });
}

bool CanvasView::overviewLiveStep(const IDSet& ids) {
    auto board = controller_.lock();
    if (!board || !overview_.isOn() || !board->document().isInGesture()) return false;
    if (!overview_.addMoving(ids, board->document(), kMostMovingLayers)) return false;
    QuietTransaction quiet;
    overviewLayer_->setHoles(overview_.moving().holes());
    return true;
}

void CanvasView::overviewGestureEnded() {
    auto board = controller_.lock();
    if (!board || board->document().isInGesture() || !overview_.movedSinceRender()) return;
    overview_.markDirty();
    if (overview_.isOn()) renderOverview();
}

}  // namespace tesselwick
