#include <cmath>

#include "Canvas/CanvasView.h"
#include "Canvas/QuietTransaction.h"
#include "Layout/CardSizing.h"

namespace tesselwick {

void CanvasView::renderOverview() {
    auto board = controller.lock();
    if (!board) return;
    overviewDirty = false;
    const BoardDocument& document = board->document();
    const auto& highlight = board->highlight();
    OverviewRenderer::Snapshot snapshot;
    std::optional<Rect> bounds;
    for (const auto& [id, item] : document.items()) {
        if (item.kind == ItemKind::region || item.kind == ItemKind::connector || document.isHidden(id)) continue;
        // A frame that is not finite would make the union NaN.
        if (!item.frame.isFinite()) continue;
        bounds = bounds ? bounds->united(item.frame) : item.frame;
        OverviewRenderer::Element element;
        element.frame = item.frame;
        if (item.kind == ItemKind::file) {
            std::optional<FileInfo> info = board->info(item);
            if (item.path)
                element.image = services_.thumbnails->exactCachedImage(
                    {*item.path, ThumbnailProvider::Size::small, info ? info->modified : std::nullopt});
            element.color = palette.category(info ? info->category : FileCategory::other);
            element.isMedia = CardSizing::isMedia(info ? std::optional(info->category) : std::nullopt);
            if (highlight && !highlight->count(id)) {
                element.color = palette.cardBorder;
                element.image = nullptr;
            }
        } else if (item.kind == ItemKind::note) {
            RGBColor rgb = canvasColorRGB(item.color.value_or(CanvasColor::yellow));
            double k = palette.isDark ? 0.82 : 1;
            element.color = QColor::fromRgbF(rgb.red * k, rgb.green * k, rgb.blue * k);
            element.isNote = true;
        } else {
            element.color = palette.cardBorder;
            element.isNote = true;
        }
        snapshot.items.push_back(std::move(element));
    }
    if (!bounds) {
        QuietTransaction quiet;
        overviewLayer->setContents(QImage());
        return;
    }
    snapshot.bounds = bounds->insetBy(-4, -4);
    snapshot.cardColor = palette.card;
    double scale = camera.zoom * backingScale();
    overviewRenderedScale = scale;
    auto apply = [this](QImage image, Rect frame) {
        QuietTransaction quiet;
        overviewLayer->setContents(image);
        overviewLayer->setFrame(frame);
    };
    // The result arrives through a task that checks the view still exists.
    auto guarded = std::make_shared<std::pair<QImage, Rect>>();
    auto show = onView([guarded, apply](CanvasView&) { apply(guarded->first, guarded->second); });
    overview->render(std::move(snapshot), std::max(scale, 0.02), [guarded, show](QImage image, Rect frame) {
        *guarded = {std::move(image), frame};
        show();
    });
}

}  // namespace tesselwick
