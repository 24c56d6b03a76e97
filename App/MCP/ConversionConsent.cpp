/*
 * Puts one yes-or-no question at a time on the tool window and reports the answer through a
 * callback. `ask` records the question and starts a repeating check; either the window's answer or
 * the expired deadline in `tick` leads to `finish`, which clears the state before it calls back.
 * The window and timer callbacks hold the state only weakly, so they do nothing once this object
 * is gone. The static helpers prepare the question's text and match the wanted format against the
 * offered ones.
 */
#include "MCP/ConversionConsent.h"

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "MCP/ToolArguments.h"
#include "Tools/FileActions.h"
#include "VarnelCore/Model/VarnelText.h"

namespace tesselwick {

namespace {

constexpr std::size_t kNamesShown = 5;
constexpr double kCheckInterval = 1;

// Seven paths give five quoted file names and then ", and 2 more"; folders are left out.
std::string namesText(const std::vector<std::string>& paths) {
    std::string out;
    std::size_t shown = std::min(paths.size(), kNamesShown);
    for (std::size_t index = 0; index < shown; ++index) {
        if (index > 0) out += ", ";
        out += "“" + std::filesystem::path(paths[index]).filename().string() + "”";
    }
    if (paths.size() > kNamesShown) out += ", and " + std::to_string(paths.size() - kNamesShown) + " more";
    return out;
}

}  // namespace

// Kept apart from the object so that callbacks can test through a weak pointer whether it still
// exists before they touch `this`.
struct ConversionConsent::State {
    bool asking = false;
    std::uint64_t question = 0;  // counts questions, so a late answer of an old one is ignored
    double startedOnLoop = 0;   // the loop's clock at the question
    double startedOnClock = 0;  // the sleep-counting clock at the question
    std::optional<MainLoop::TimerID> timer;
    std::function<void(bool)> answered;
};

ConversionConsent::ConversionConsent(MainLoop& loop, std::shared_ptr<ToolWindow> window, Clock clock)
    : loop_(loop), window_(std::move(window)), clock_(std::move(clock)), state_(std::make_shared<State>()) {}

// `asking` is cleared and the state dropped before the window is told to end the question. An
// answer that the window reports during that call is therefore ignored, and `answered` does not
// run.
ConversionConsent::~ConversionConsent() {
    bool wasAsking = state_->asking;
    state_->asking = false;
    if (state_->timer) loop_.cancel(*state_->timer);
    state_.reset();
    // The question must not outlive the one who waits for its answer.
    if (wasAsking && window_) window_->endQuestion(false);
}

bool ConversionConsent::asking() const { return state_->asking; }

// Both refusals come before any change, so a refused call leaves a running question untouched. The
// state is complete before the window gets the question, so an answer given during that very call
// is handled too.
void ConversionConsent::ask(const ToolWindow::Question& question, std::function<void(bool confirmed)> answered) {
    if (state_->asking) throw Refusal(kAlreadyAsking);
    if (!window_ || !window_->canAsk()) throw Refusal(kCantAsk);
    State& state = *state_;
    state.asking = true;
    std::uint64_t current = ++state.question;
    state.answered = std::move(answered);
    state.startedOnLoop = loop_.now();
    state.startedOnClock = clock_();
    window_->activate();
    state.timer = loop_.schedule(kCheckInterval, [this, weak = std::weak_ptr(state_)] {
        if (auto alive = weak.lock()) tick();
    });
    window_->ask(question, [this, weak = std::weak_ptr(state_), current](bool confirmed) {
        auto alive = weak.lock();
        // If question 3 has ended and its answer arrives while question 4 is up, 3 does not equal
        // 4 and the answer is dropped.
        if (alive && alive->asking && alive->question == current) finish(confirmed);
    });
}

// The loop's timers may stand still while the computer sleeps, so the
// deadline is read on the sleep-counting clock every second.
void ConversionConsent::tick() {
    std::shared_ptr<State> keep = state_;  // the answer may end this object; it then reads not asking
    State& state = *keep;
    // This timer has just fired, so its ID is forgotten and nobody cancels it later.
    state.timer.reset();
    // Whichever clock ran further: the sleep-counting one after a suspend, the
    // loop's own where it is virtual.
    double elapsed = std::max(loop_.now() - state.startedOnLoop, clock_() - state.startedOnClock);
    double remaining = kAnswerTimeout - elapsed;
    if (remaining > 0) {
        // The last wait is shortened to hit the deadline: after 239.5 seconds the next check comes
        // in 0.5.
        state.timer = loop_.schedule(std::min(kCheckInterval, remaining), [this, weak = std::weak_ptr(state_)] {
            if (auto alive = weak.lock()) tick();
        });
        return;
    }
    // Ending the question may run `finish`, whose callback may ask a new question or destroy this
    // object. The number noted here keeps the new question from being declined, and `keep` keeps
    // the state readable.
    std::uint64_t current = state.question;
    window_->endQuestion(false);
    // A window that failed to report the end must not keep the next question out.
    if (state.asking && state.question == current) finish(false);
}

// The callback is moved out and runs last, when the state already reads as not asking, so it may
// call `ask` again or destroy this object. Nothing here touches members after it.
void ConversionConsent::finish(bool confirmed) {
    State& state = *state_;
    if (state.timer) loop_.cancel(*state.timer);
    state.timer.reset();
    state.asking = false;
    std::function<void(bool)> answered = std::move(state.answered);
    state.answered = nullptr;
    if (answered) answered(confirmed);
}

ToolWindow::Question ConversionConsent::question(std::string_view appName, const std::vector<std::string>& paths,
                                                 std::string_view format) {
    std::string files = count(static_cast<std::int64_t>(paths.size()), "file");
    return {"Allow " + std::string(appName) + " to convert " + files + " to " +
                varnel::strings::uppercasedASCII(format) + "?",
            namesText(paths) + "\n\nNew files are saved next to the originals. The originals aren’t changed.",
            "Convert"};
}

// Only the ends are trimmed: " .tar.gz." gives "tar.gz". Text of nothing but dots and blanks gives
// an empty string.
std::string ConversionConsent::normalizedFormat(std::string_view format) {
    std::string lower = varnel::strings::lowercasedASCII(format);
    constexpr std::string_view kTrimmed = ". \t";
    std::size_t first = lower.find_first_not_of(kTrimmed);
    if (first == std::string::npos) return {};
    std::size_t last = lower.find_last_not_of(kTrimmed);
    return lower.substr(first, last - first + 1);
}

// For "png" and "jpg" the text ends in "png, jpg."; an empty list gets the message that the files
// have no format in common.
std::string ConversionConsent::formatRefusal(const std::vector<std::string>& offered) {
    if (offered.empty()) return kNoCommonFormat;
    std::string out = "These files can be converted to: ";
    for (std::size_t index = 0; index < offered.size(); ++index) {
        if (index > 0) out += ", ";
        out += offered[index];
    }
    return out + ".";
}

// Only the agent's text is normalized, so an entry must itself be lower-case to match. The result
// is a copy of the list's entry, not the agent's spelling.
std::string ConversionConsent::offeredFormat(const std::vector<std::string>& paths, std::string_view format) {
    std::vector<std::filesystem::path> inputs(paths.begin(), paths.end());
    std::vector<std::string> offered = FileActions::convertFormats(inputs);
    std::string wanted = normalizedFormat(format);
    auto match = std::find(offered.begin(), offered.end(), wanted);
    if (match == offered.end()) throw Refusal(formatRefusal(offered));
    return *match;
}

// Joins whole seconds and nanoseconds: 12 s and 500000000 ns give 12.5. Only differences between
// two readings are used.
double ConversionConsent::bootClock() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace tesselwick
