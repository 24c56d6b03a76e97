/*
 * Keeps a stack of nested transactions, where begin pushes a level and commit pops it. Setters
 * write to the innermost level and do nothing when none is open; the getters search outwards and
 * fall back to a default. Completion blocks aren't inherited: each goes to its own level's group
 * on commit.
 */
#include "Layers/LayerTransaction.h"

#include <optional>


namespace tesselwick {

namespace {

// An empty optional means the level doesn't set the value, so the search goes on outwards; an
// explicit false or 0 stops it.
struct Level {
    std::optional<bool> disableActions;
    std::optional<double> duration;
    std::optional<TimingFunctionRef> timingFunction;
    std::function<void()> completion;
    std::shared_ptr<CompletionGroup> group = std::make_shared<CompletionGroup>();
};

std::vector<Level>& levels() {
    static std::vector<Level> stack;
    return stack;
}

// The innermost level's setting, else the nearest outer one's.
template <typename T>
std::optional<T> inherited(std::optional<T> Level::*field) {
    auto& stack = levels();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if ((*it).*field) return (*it).*field;
    return std::nullopt;
}

}  // namespace

void LayerTransaction::begin() { levels().emplace_back(); }

void LayerTransaction::commit() {
    auto& stack = levels();
    if (stack.empty()) return;
    // Taken off the stack before the group commits, so code run from there sees the enclosing
    // level as innermost, not this one.
    Level level = std::move(stack.back());
    stack.pop_back();
    level.group->commit(std::move(level.completion));
}

bool LayerTransaction::disableActions() { return inherited(&Level::disableActions).value_or(false); }

void LayerTransaction::setDisableActions(bool disabled) {
    if (!levels().empty()) levels().back().disableActions = disabled;
}

double LayerTransaction::animationDuration() { return inherited(&Level::duration).value_or(0.25); }

void LayerTransaction::setAnimationDuration(double seconds) {
    if (!levels().empty()) levels().back().duration = seconds;
}

TimingFunctionRef LayerTransaction::animationTimingFunction() {
    // A level set to a null function still counts as set and hides an outer one.
    return inherited(&Level::timingFunction).value_or(nullptr);
}

void LayerTransaction::setAnimationTimingFunction(TimingFunctionRef function) {
    if (!levels().empty()) levels().back().timingFunction = std::move(function);
}

void LayerTransaction::setCompletionBlock(std::function<void()> block) {
    if (!levels().empty()) levels().back().completion = std::move(block);
}

int LayerTransaction::depth() { return static_cast<int>(levels().size()); }

// Outermost first; the shared pointers keep the groups alive after their levels are popped.
std::vector<std::shared_ptr<CompletionGroup>> LayerTransaction::openGroups() {
    std::vector<std::shared_ptr<CompletionGroup>> groups;
    for (auto& level : levels()) groups.push_back(level.group);
    return groups;
}

// Opens a level only when none is open, and remembers that, so the destructor never commits a
// transaction begun by someone else.
LayerTransaction::ImplicitScope::ImplicitScope() : opened_(levels().empty()) {
    if (opened_) begin();
}

LayerTransaction::ImplicitScope::~ImplicitScope() {
    if (opened_) commit();
}

}  // namespace tesselwick
