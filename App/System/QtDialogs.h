#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "Model/Dialogs.h"

namespace tesselwick {

// The models' dialogs as window-modal Qt dialogs over the main window: message
// boxes in plain text, and a folder chooser (Qt's own, so that several folders
// can be chosen) with the message and the prompt. Each call runs a nested event loop.
class QtDialogs final : public Dialogs {
public:
    // The window the dialogs belong to; asked each time, may give null.
    explicit QtDialogs(std::function<QWidget*()> window = {});

    void alert(const std::string& message, const std::string& informative) override;
    std::optional<std::string> chooseFolder(const std::string& start, const std::string& message,
                                            const std::string& prompt) override;
    bool confirm(const Confirmation& confirmation) override;
    std::vector<std::string> chooseFolders(const FolderChooser& chooser) override;
    void beep() override;

private:
    std::vector<std::string> runChooser(const std::optional<std::string>& start, const std::string& message,
                                        const std::string& prompt, bool several);

    std::function<QWidget*()> window_;
};

}  // namespace tesselwick
