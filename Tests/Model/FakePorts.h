/*
 * Fakes for three model ports, which let a test see what the model asked for without a canvas, a
 * dialog or a system log. Calls are appended to public vectors in the order they come, and
 * questions are answered from public fields the test sets beforehand. Nothing is cleared or used
 * up by a call, so records pile up and an answer holds until the test changes it.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Model/CanvasPort.h"
#include "Model/Dialogs.h"
#include "Model/SystemLog.h"

namespace tesselwick::testing {

// Records every canvas call as a line: "itemsChanged 3", "selectionChanged",
// "animateNextChange 0.6"…
class FakeCanvas final : public CanvasPort {
public:
    std::vector<std::string> calls;
    // Has one entry per itemsChanged call, so its indexes differ from those of calls: after
    // itemsChanged, selectionChanged, itemsChanged it holds two sets.
    std::vector<IDSet> changedIDs;

    void itemsChanged(const IDSet& ids) override {
        calls.push_back("itemsChanged " + std::to_string(ids.size()));
        changedIDs.push_back(ids);
    }
    void selectionChanged() override { calls.push_back("selectionChanged"); }
    void animateNextChange(double duration) override {
        char text[48];
        // %g drops trailing zeros, so 0.6 is recorded as "0.6" and 1.0 as "1"; std::to_string
        // would give "0.600000".
        std::snprintf(text, sizeof text, "animateNextChange %g", duration);
        calls.push_back(text);
    }
    void highlightChanged() override { calls.push_back("highlightChanged"); }
    void refreshFileInfo() override { calls.push_back("refreshFileInfo"); }
    void zoomToFit(bool animated) override { calls.push_back(animated ? "zoomToFit animated" : "zoomToFit"); }
};

class FakeDialogs final : public Dialogs {
public:
    struct Alert {
        std::string message;
        std::string informative;
        // Lets a test compare a whole recorded alert, or a vector of them, in one expectation.
        friend bool operator==(const Alert&, const Alert&) = default;
    };
    struct FolderRequest {
        std::string start;
        std::string message;
        std::string prompt;
        friend bool operator==(const FolderRequest&, const FolderRequest&) = default;
    };
    std::vector<Alert> alerts;
    std::vector<FolderRequest> folderRequests;
    std::optional<std::string> chosenFolder;  // what the next folder chooser gives
    std::vector<Confirmation> confirmations;
    bool confirms = true;  // the answer to every confirmation
    std::vector<FolderChooser> choosers;
    std::vector<std::string> chosenFolders;  // empty: the chooser is cancelled

    void alert(const std::string& message, const std::string& informative) override {
        alerts.push_back({message, informative});
    }
    std::optional<std::string> chooseFolder(const std::string& start, const std::string& message,
                                            const std::string& prompt) override {
        // The request is recorded even when no folder is chosen, so a test can check the wording
        // of a cancelled chooser.
        folderRequests.push_back({start, message, prompt});
        return chosenFolder;
    }
    bool confirm(const Confirmation& confirmation) override {
        confirmations.push_back(confirmation);
        return confirms;
    }
    std::vector<std::string> chooseFolders(const FolderChooser& chooser) override {
        choosers.push_back(chooser);
        return chosenFolders;
    }
};

// Each line as "category: line".
class FakeSystemLog final : public SystemLog {
public:
    std::vector<std::string> lines;

    void write(std::string_view category, std::string_view line) override {
        // Copies both views into an owned string, as the characters behind them need not outlive
        // the call.
        lines.push_back(std::string(category) + ": " + std::string(line));
    }
};

}  // namespace tesselwick::testing
