/*
 * Fakes for the ports the model talks to, so that a test can drive it without a screen or a user.
 * Calls are noted in public vectors and counters that the test reads afterwards, and answers come
 * from public fields it sets beforehand. The records are never emptied here: a test that wants
 * only the later calls clears them itself. The canvas alone moves state along: regions gather in
 * `prepared`, a run turns them into transitions, and finishing one drops it.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Model/CanvasPort.h"
#include "Model/Dialogs.h"
#include "Model/GuidePort.h"
#include "Model/SystemLog.h"
#include "Model/Workspace.h"

namespace tesselwick::testing {

// A ball transition that rests only when the test says so.
class FakeTransition final : public BallTransitionHandle {
public:
    std::vector<double> scrubs;
    std::vector<bool> plays;  // toOpen of each play

    void scrub(double progress) override { scrubs.push_back(progress); }
    void play(bool toOpen) override { plays.push_back(toOpen); }
    // Neither scrub nor play calls onRest, so the code under test hears of the ball settling only
    // when the test calls this. Without a listener it does nothing.
    void rest() {
        if (onRest) onRest(true);
    }
};

// Records every canvas call as a line: "itemsChanged 3", "selectionChanged",
// "animateNextChange 0.6"… Running ball transitions makes a FakeTransition for
// every prepared region; rects and ids go to their own lists.
class FakeCanvas final : public CanvasPort {
public:
    std::vector<std::string> calls;
    std::vector<IDSet> changedIDs;
    std::vector<Rect> rects;  // of zoom and reveal, in order
    // Grows with three kinds of call only, so its indices do not match those of `calls`: a focus
    // after a zoomToFit is calls[1] but ids[0].
    std::vector<UUID> ids;    // of beginEditingText, focus and finishTransition, in order
    IDSet prepared;
    // Shared, so a test can hold a transition and still read its scrubs after finishTransition has
    // erased the entry.
    std::map<UUID, std::shared_ptr<FakeTransition>> transitions;

    // The line counts the ids as given while the set merges repeats: one id passed twice gives
    // "itemsChanged 2" and a set of one. The changed items themselves are not kept.
    void itemsChanged(const std::vector<UUID>& ids, const std::vector<ChangedItem>&) override {
        calls.push_back("itemsChanged " + std::to_string(ids.size()));
        changedIDs.emplace_back(ids.begin(), ids.end());
    }
    void selectionChanged() override { calls.push_back("selectionChanged"); }
    void animateNextChange(double duration) override {
        char text[48];
        // %g drops trailing zeros: 0.6 reads "0.6" but 1.0 reads "1", and expected lines must be
        // spelled that way.
        std::snprintf(text, sizeof text, "animateNextChange %g", duration);
        calls.push_back(text);
    }
    void highlightChanged() override { calls.push_back("highlightChanged"); }
    void refreshFileInfo() override { calls.push_back("refreshFileInfo"); }
    void zoomToFit(bool animated) override { calls.push_back(animated ? "zoomToFit animated" : "zoomToFit"); }
    void beginEditingText(const UUID& id) override { named("beginEditingText", id); }
    void endTextEditing() override { calls.push_back("endTextEditing"); }
    // An animated zoom with a limit of 1.5 reads "zoom animated max 1.5"; the rect is found in
    // `rects`, not in the line.
    void zoom(const Rect& rect, bool animated, double maxZoom) override {
        char text[64];
        std::snprintf(text, sizeof text, "zoom%s max %g", animated ? " animated" : "", maxZoom);
        calls.push_back(text);
        rects.push_back(rect);
    }
    void focus(const UUID& id) override { named("focus", id); }
    void reveal(const Rect& rect) override {
        calls.push_back("reveal");
        rects.push_back(rect);
    }
    // The number is of this call alone, whereas `prepared` gathers over calls: two calls with one
    // new region each give two lines ending in 1, then one run with two transitions.
    void prepareBallTransition(const IDSet& regions, bool collapsing) override {
        calls.push_back(std::string(collapsing ? "prepareBallTransition collapsing " : "prepareBallTransition ") +
                        std::to_string(regions.size()));
        prepared.insert(regions.begin(), regions.end());
    }
    void runBallTransitions(bool interactive) override {
        calls.push_back(interactive ? "runBallTransitions interactive" : "runBallTransitions");
        // A region prepared again gets a fresh transition in place of its old one. Clearing
        // `prepared` afterwards keeps the next run from replacing these handles and their records.
        for (const UUID& id : prepared) transitions[id] = std::make_shared<FakeTransition>();
        prepared.clear();
    }
    // Null for a region whose transition has not been run or is already finished.
    std::shared_ptr<BallTransitionHandle> transition(const UUID& region) override {
        auto found = transitions.find(region);
        return found == transitions.end() ? nullptr : found->second;
    }
    void finishTransition(const UUID& region) override {
        // Copies the id before the erase, as `region` may refer to the key inside the very entry
        // that goes. A region without a transition is recorded all the same.
        named("finishTransition", region);
        transitions.erase(region);
    }

private:
    void named(const char* call, const UUID& id) {
        calls.push_back(call);
        ids.push_back(id);
    }
};

class FakeDialogs final : public Dialogs {
public:
    struct Alert {
        std::string message;
        std::string informative;
        friend bool operator==(const Alert&, const Alert&) = default;
    };
    struct FolderRequest {
        std::string start;
        std::string message;
        std::string prompt;
        friend bool operator==(const FolderRequest&, const FolderRequest&) = default;
    };
    std::vector<Alert> alerts;
    std::vector<Confirmation> confirmations;
    bool confirms = true;  // the answer to every confirmation
    int beeps = 0;
    std::vector<FolderRequest> folderRequests;
    // Not used up by a request: chooseFolder gives the same answer until the test changes it.
    std::optional<std::string> chosenFolder;  // what the next folder chooser gives
    std::vector<FolderChooser> choosers;
    std::vector<std::string> chosenFolders;  // empty: the chooser is cancelled

    void alert(const std::string& message, const std::string& informative) override {
        alerts.push_back({message, informative});
    }
    std::optional<std::string> chooseFolder(const std::string& start, const std::string& message,
                                            const std::string& prompt) override {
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
    void beep() override { ++beeps; }
};

class FakeGuide final : public GuidePort {
public:
    std::vector<GuideStep> steps;
    void record(GuideStep step) override { steps.push_back(step); }
};

// Records calls as "open <path>", "reveal <path> <path>", "trash <path>",
// "link <url>", "open <path> with <desktop id>"; trashing, opening links and
// opening with an app fail for the paths, links and ids in `refuses`. Only
// the `installed` applications are found; no application takes the `unhandled` paths.
class FakeWorkspace final : public Workspace {
public:
    bool reduceMotionOn = false;
    bool reduceMotion() const override { return reduceMotionOn; }
    std::vector<std::string> calls;
    std::set<std::string> refuses;
    std::set<std::string> installed;  // desktop ids
    std::set<std::string> unhandled;

    bool open(const std::string& path) override {
        calls.push_back("open " + path);
        return !unhandled.contains(path);
    }
    void reveal(const std::vector<std::string>& paths) override {
        // Joined by spaces, so "/a" and "/b" give "reveal /a /b" and an empty list gives just
        // "reveal".
        std::string line = "reveal";
        for (const std::string& path : paths) line += " " + path;
        calls.push_back(line);
    }
    bool moveToTrash(const std::string& path) override {
        calls.push_back("trash " + path);
        return !refuses.contains(path);
    }
    bool openLink(const std::string& url) override {
        calls.push_back("link " + url);
        return !refuses.contains(url);
    }
    // A lookup leaves no line in `calls`. The id fills both fields of the application found.
    std::optional<Application> findApplication(const std::string& desktopID) const override {
        if (!installed.contains(desktopID)) return std::nullopt;
        return Application{desktopID, desktopID};
    }
    // Refusal goes by the application's id: a path in `refuses` has no effect here, and
    // `installed` is not asked.
    bool open(const std::string& path, const Application& application) override {
        calls.push_back("open " + path + " with " + application.desktopID);
        return !refuses.contains(application.desktopID);
    }
};

// Each line as "category: line".
class FakeSystemLog final : public SystemLog {
public:
    std::vector<std::string> lines;

    void write(std::string_view category, std::string_view line) override {
        // Copied into a string, since the text behind the views may be gone when the test reads
        // the lines.
        lines.push_back(std::string(category) + ": " + std::string(line));
    }
};

}  // namespace tesselwick::testing
