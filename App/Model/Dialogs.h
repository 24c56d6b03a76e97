#pragma once

#include <string>

namespace tesselwick {

// The modal dialogs the controllers show. Main thread only; each call returns
// once the user has dismissed the dialog. Confirmations and folder choosers
// join with their features.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // An alert with one default button.
    virtual void alert(const std::string& message, const std::string& informative) = 0;
};

}  // namespace tesselwick
