/*
 * Shows short notices that clear themselves, and reports errors in a dialog. Both kinds of notice
 * go through showNotice, which sets three observable values and schedules the clearing on the main
 * loop. The timer holds the controller weakly, so a pending notice does not keep it alive.
 */
#include "Model/BoardController.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {

void BoardController::show(const std::string& text, std::vector<std::string> files) {
    showNotice(text, std::move(files), false);
}

void BoardController::showFailure(const std::string& text, std::vector<std::string> files) {
    showNotice(text, std::move(files), true);
}

void BoardController::showNotice(const std::string& text, std::vector<std::string> files, bool failed) {
    // Set ahead of the text, so whoever reacts to the text finds the matching flag and files.
    noticeFailed.set(failed);
    noticeFiles.set(std::move(files));
    notice.set(text);
    // Every notice gets its own timer; it clears only the text it showed.
    std::weak_ptr<BoardController> weak = weak_from_this();
    services_.loop->schedule(kNoticeDuration, [weak, text] {
        auto self = weak.lock();
        if (!self || self->notice.get() != text) return;
        self->notice.set(std::nullopt);
        self->noticeFiles.set({});
    });
}

void BoardController::report(const std::exception& error, const std::string& title) {
    if (services_.dialogs) services_.dialogs->alert(title + std::string(BoardControllerTexts::didNotFinish), error.what());
}

}  // namespace tesselwick
