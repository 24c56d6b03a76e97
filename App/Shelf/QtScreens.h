#pragma once

#include "Shelf/Model/Screens.h"

namespace tesselwick {

// Qt's screens in global coordinates; the buttons from the X server when
// there is one, else from the app's own windows.
class QtScreens final : public Screens {
public:
    Point pointer() const override;
    bool anyButtonHeld() const override;
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
};

}  // namespace tesselwick
