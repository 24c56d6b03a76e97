#pragma once

#include <QRect>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/UUID.h"
#include "System/PreviewPanel.h"

class QKeyEvent;

namespace tesselwick {

class CanvasView;

// Drives the preview panel for one canvas: shows its selected file cards and
// grows the panel from the card on screen.
class CanvasQuickLook final : public PreviewPanelController,
                              public PreviewPanelDataSource,
                              public PreviewPanelDelegate {
public:
    explicit CanvasQuickLook(CanvasView& view);
    ~CanvasQuickLook() override;
    CanvasQuickLook(const CanvasQuickLook&) = delete;
    CanvasQuickLook& operator=(const CanvasQuickLook&) = delete;

    // Shows or closes the preview of the selected file cards.
    void toggle();
    // The selected file cards in reading order.
    std::vector<UUID> items() const;
    // Shows the new selection in a preview this canvas drives.
    void reload();

    // The preview panel's calls.
    bool acceptsPreviewPanelControl(PreviewPanel& panel) override;
    void beginPreviewPanelControl(PreviewPanel& panel) override;
    void endPreviewPanelControl(PreviewPanel& panel) override;
    QWidget* previewPanelWidget() const override;
    int numberOfPreviewItems(PreviewPanel& panel) override;
    std::optional<std::string> previewItem(PreviewPanel& panel, int index) override;
    QRect sourceFrameOnScreen(PreviewPanel& panel, const std::optional<std::string>& path) override;
    bool handle(PreviewPanel& panel, QKeyEvent& event) override;

private:
    CanvasView& view_;
};

}  // namespace tesselwick
