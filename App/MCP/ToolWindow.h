#pragma once

#include <functional>
#include <string>

namespace tesselwick {

// The app's main window as the agent tools see it: the one place where they
// put a question to the user. Main thread only.
class ToolWindow {
public:
    struct Question {
        std::string message;  // the question itself
        std::string detail;   // the informative text below it
        std::string confirm;  // the confirming button's title; the other declines
    };

    virtual ~ToolWindow() = default;

    // Brings the app to the front and asks for the user's attention until
    // they turn to the window.
    virtual void activate() = 0;
    // False when there is no usable window or it already shows a modal dialog.
    virtual bool canAsk() const = 0;
    // Shows the question on the window without waiting. `done` runs once:
    // true for the confirming button; false for the other, for endQuestion
    // (false) and when the window closes under the question.
    virtual void ask(const Question& question, std::function<void(bool confirmed)> done) = 0;
    // Ends the question on screen as that button would; nothing without one.
    virtual void endQuestion(bool confirmed) = 0;
};

}  // namespace tesselwick
