#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Layers/CompletionGroup.h"
#include "Layers/TimingFunction.h"

namespace tesselwick {

// Batches layer changes (main thread only). Levels nest; an inner level inherits
// the settings it does not set. A change made outside any transaction is a
// transaction of its own, with actions enabled.
class LayerTransaction {
public:
    static void begin();
    static void commit();

    static bool disableActions();
    static void setDisableActions(bool disabled);
    static double animationDuration();
    static void setAnimationDuration(double seconds);
    static TimingFunctionRef animationTimingFunction();
    static void setAnimationTimingFunction(TimingFunctionRef function);
    // Runs on the main loop once every animation added in this transaction has
    // finished or been removed; on the next turn when there is none.
    static void setCompletionBlock(std::function<void()> block);

    static int depth();
    // The completion groups of the open levels, which an animation added now joins.
    static std::vector<std::shared_ptr<CompletionGroup>> openGroups();

    // Opens a transaction when none is open and commits it at the end of the scope.
    class ImplicitScope {
    public:
        ImplicitScope();
        ~ImplicitScope();
        ImplicitScope(const ImplicitScope&) = delete;
        ImplicitScope& operator=(const ImplicitScope&) = delete;

    private:
        bool opened_;
    };
};

}  // namespace tesselwick
