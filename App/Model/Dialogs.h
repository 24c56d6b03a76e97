#pragma once

#include <optional>
#include <string>

namespace tesselwick {

// The modal dialogs the controllers show. Main thread only; each call returns
// once the user has dismissed the dialog. Confirmations join with their features.
class Dialogs {
public:
    enum class Style { informational, warning };

    // An alert whose first button, the default one, confirms.
    struct Confirmation {
        std::string message;
        std::string informative;
        std::string confirmButton;
        std::string cancelButton;
        Style style = Style::warning;
        friend bool operator==(const Confirmation&, const Confirmation&) = default;
    };

    virtual ~Dialogs() = default;

    // An alert with one default button.
    virtual void alert(const std::string& message, const std::string& informative) = 0;
    // A folder chooser for one folder, opened at `start`, with `message` above
    // and `prompt` on its default button. The chosen folder's path, or none
    // when the user cancelled.
    virtual std::optional<std::string> chooseFolder(const std::string& start, const std::string& message,
                                                    const std::string& prompt) = 0;
    // True when the user chose the confirming button.
    virtual bool confirm(const Confirmation& confirmation) = 0;
    // The system's alert sound.
    virtual void beep() = 0;
};

}  // namespace tesselwick
