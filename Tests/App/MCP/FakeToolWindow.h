#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MCP/ToolWindow.h"

namespace tesselwick::testing {

// A window that records what it is asked and lets the test answer. Calls are
// recorded as "activate", "ask <message>", "end <true|false>".
class FakeToolWindow final : public ToolWindow {
public:
    bool hasWindow = true;
    bool showsDialog = false;
    bool reportsEnd = true;  // false: endQuestion forgets to call back
    std::vector<std::string> calls;
    std::optional<Question> shown;

    void activate() override { calls.push_back("activate"); }
    bool canAsk() const override { return hasWindow && !showsDialog; }
    void ask(const Question& question, std::function<void(bool)> done) override {
        calls.push_back("ask " + question.message);
        shown = question;
        done_ = std::move(done);
    }
    void endQuestion(bool confirmed) override {
        calls.push_back(confirmed ? "end true" : "end false");
        if (reportsEnd) click(confirmed);
    }

    // The user's click, or the window closing (false).
    void click(bool confirmed) {
        shown.reset();
        std::function<void(bool)> done = std::move(done_);
        done_ = nullptr;
        if (done) done(confirmed);
    }

private:
    std::function<void(bool)> done_;
};

}  // namespace tesselwick::testing
