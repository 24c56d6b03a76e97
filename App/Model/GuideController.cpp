/*
 * Loads the guide record from the defaults, changes it in place through its published value and
 * writes the whole record back after each change. Without defaults it works in memory alone.
 */
#include "Model/GuideController.h"

#include "Model/BoardController.h"
#include "Platform/Defaults.h"

namespace tesselwick {

namespace {

WelcomeGuide storedGuide(const Defaults* defaults) {
    if (!defaults) return {};
    auto bytes = defaults->data(GuideController::kDefaultsKey);
    if (!bytes) return {};
    return WelcomeGuide::decode(*bytes).value_or(WelcomeGuide{});
}

}  // namespace

// guide is declared before defaults_, so the record is read before the pointer is moved away.
GuideController::GuideController(std::shared_ptr<Defaults> defaults)
    : guide(storedGuide(defaults.get())), defaults_(std::move(defaults)) {}

void GuideController::record(GuideStep step) {
    if (guide.get().completed.contains(step)) return;
    // Only the step from an open guide to none raises justFinished; completing a step after that
    // doesn't raise it again.
    const bool hadCurrent = guide.get().current().has_value();
    guide.modify([step](WelcomeGuide& record) { record.complete(step); });
    if (hadCurrent && !guide.get().current()) justFinished.set(true);
    save();
}

void GuideController::restart(const BoardController* board) {
    guide.set(WelcomeGuide{});
    justFinished.set(false);
    if (board && !board->record.get().sources.empty()) record(GuideStep::addFolder);
    // Needed for a board without folders, where record, which saves too, isn't called.
    save();
}

void GuideController::skip(GuideStep step) {
    guide.modify([step](WelcomeGuide& record) { record.skip(step); });
    save();
}

void GuideController::dismiss() {
    guide.modify([](WelcomeGuide& record) { record.dismiss(); });
    justFinished.set(false);
    save();
}

void GuideController::save() {
    if (defaults_) defaults_->set(kDefaultsKey, Defaults::Data{guide.get().encoded()});
}

}  // namespace tesselwick
