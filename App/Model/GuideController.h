#pragma once

#include <memory>

#include "Model/GuidePort.h"
#include "Onboarding/WelcomeGuide.h"
#include "Runtime/Published.h"

namespace tesselwick {

class BoardController;
class Defaults;

// The app's one record of the welcome guide, kept in the user defaults as
// the data value "welcomeGuide". Every change here is saved at once. Main
// thread only.
class GuideController final : public GuidePort {
public:
    static constexpr const char* kDefaultsKey = "welcomeGuide";

    // Reads the stored record; a missing, non-data or unreadable value gives the empty one.
    explicit GuideController(std::shared_ptr<Defaults> defaults);

    Published<WelcomeGuide> guide;
    // The last open step was just done; the card's finale clears it.
    Published<bool> justFinished{false};

    // Done; nothing (and no save) when it already is.
    void record(GuideStep step) override;
    // An empty record; "addFolder" done at once when the board shows a folder.
    void restart(const BoardController* board);
    // Passed over ("Next tip"), unless done.
    void skip(GuideStep step);
    // "Skip All".
    void dismiss();
    // The card's finale is over.
    void finishFinale() { justFinished.set(false); }
    void save();

private:
    std::shared_ptr<Defaults> defaults_;
};

}  // namespace tesselwick
