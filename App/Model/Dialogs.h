#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tesselwick {

// The modal dialogs the models show. Main thread only; each call returns
// once the user has dismissed the dialog.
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

    // A chooser of one or more folders, never files.
    struct FolderChooser {
        std::optional<std::string> startingAt;  // the chooser's own default when absent
        std::string prompt;                     // the confirming button's title
        std::string message;
        friend bool operator==(const FolderChooser&, const FolderChooser&) = default;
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
    // The chosen folders' paths in the chooser's order; empty when cancelled.
    virtual std::vector<std::string> chooseFolders(const FolderChooser& chooser) = 0;
    // The system's alert sound.
    virtual void beep() = 0;
};

}  // namespace tesselwick
