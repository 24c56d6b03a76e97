#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "MCP/ToolWindow.h"
#include "Runtime/MainLoop.h"

namespace tesselwick {

// Asks the user before an agent's conversion writes files: at most one
// question on screen for all agents together, declined by itself after four
// minutes, counted on a clock that runs on while the computer sleeps. Main
// thread only.
class ConversionConsent {
public:
    // Why the conversion stops before the user is asked; its message goes to the agent.
    class Refusal : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    using Clock = std::function<double()>;

    static constexpr double kAnswerTimeout = 240;
    static constexpr const char* kAlreadyAsking =
        "Tesselwick is already asking the user about another request. Try again after they answer.";
    static constexpr const char* kCantAsk =
        "Tesselwick can’t ask the user right now (its window is closed or busy). Ask them to open Tesselwick and try "
        "again.";
    static constexpr const char* kDeclined = "The user declined in Tesselwick. Nothing was converted.";
    static constexpr const char* kNothingMade =
        "No files were made. Tesselwick shows the reason if the conversion failed.";
    static constexpr const char* kNoCommonFormat = "These files can’t be converted together. Try files of one kind.";

    // `clock` counts seconds, suspended time included (CLOCK_BOOTTIME by
    // default); the deadline passes on it or on the loop's clock, whichever
    // runs further.
    ConversionConsent(MainLoop& loop, std::shared_ptr<ToolWindow> window, Clock clock = bootClock);
    ~ConversionConsent();
    ConversionConsent(const ConversionConsent&) = delete;
    ConversionConsent& operator=(const ConversionConsent&) = delete;

    bool asking() const;
    // Puts the question on the window; `answered` runs once, later, with the
    // user's answer (false after kAnswerTimeout seconds). Throws Refusal
    // when a question is already on screen or the window cannot take one.
    void ask(const ToolWindow::Question& question, std::function<void(bool confirmed)> answered);

    // The question for converting the files at `paths` to `format`.
    static ToolWindow::Question question(std::string_view appName, const std::vector<std::string>& paths,
                                         std::string_view format);
    // Lower-case, without full stops and blanks at either end: ".JPG " reads "jpg".
    static std::string normalizedFormat(std::string_view format);
    // The refusal of a format not among `offered`.
    static std::string formatRefusal(const std::vector<std::string>& offered);
    // The entry of the conversion catalogue's own list for these files that
    // the agent's `format` names; only it reaches the job and the question.
    // Throws Refusal (formatRefusal) when the files cannot take the format.
    static std::string offeredFormat(const std::vector<std::string>& paths, std::string_view format);

    static double bootClock();

private:
    struct State;
    void tick();
    void finish(bool confirmed);

    MainLoop& loop_;
    std::shared_ptr<ToolWindow> window_;
    Clock clock_;
    std::shared_ptr<State> state_;
};

}  // namespace tesselwick
