#include <gtest/gtest.h>

#include <fstream>

#include "CanvasViewFixture.h"
#include "Core/Persistence/TemporaryFolder.h"

namespace tesselwick::testing {

// The desktop's Reduce Motion setting, as the canvas reads it from the workspace.
class MotionWorkspace final : public Workspace {
public:
    explicit MotionWorkspace(bool reduce) : reduce_(reduce) {}
    bool open(const std::string&) override { return true; }
    void reveal(const std::vector<std::string>&) override {}
    bool moveToTrash(const std::string&) override { return false; }
    bool reduceMotion() const override { return reduce_; }

private:
    bool reduce_;
};

class CanvasReduceMotion : public CanvasViewFixture, public ::testing::WithParamInterface<bool> {
public:
    bool anyLayerAnimating() const {
        for (const auto& [id, layer] : liveLayers())
            if (layer->hasAnimations()) return true;
        return false;
    }
    void stopAnimations() {
        for (const auto& [id, layer] : liveLayers()) layer->removeAllAnimations();
        CanvasViewTestAccess::cameraAnimator(*view).stop();
    }
};

// Laying out and reverting ask the canvas to animate and to glide to the
// result; under Reduce Motion the cards move and the camera jumps at once.
TEST_P(CanvasReduceMotion, LayingOutAndRevertingAnimateOnlyWithoutIt) {
    const bool reduce = GetParam();
    TemporaryFolder folder;
    std::vector<std::string> paths;
    for (const char* name : {"a.txt", "b.txt", "c.pdf", "d.pdf"}) {
        paths.push_back((folder.path() / name).string());
        std::ofstream(paths.back()) << name;
    }
    canvasWorkspace = std::make_shared<MotionWorkspace>(reduce);
    record.camera = Camera({-10, -10}, 1);
    makeView(true);
    controller->addFiles(paths, {0, 0});
    stopAnimations();

    controller->organize(LayoutStrategy::type);
    ASSERT_TRUE(controller->organizeState.get().isPreview()) << controller->organizeState.get().message;
    EXPECT_EQ(anyLayerAnimating(), !reduce);
    EXPECT_EQ(CanvasViewTestAccess::cameraAnimator(*view).isAnimating(), !reduce);

    stopAnimations();
    controller->revertPreview();
    EXPECT_EQ(anyLayerAnimating(), !reduce);
}

INSTANTIATE_TEST_SUITE_P(Motion, CanvasReduceMotion, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Reduced" : "Full"; });

}  // namespace tesselwick::testing
