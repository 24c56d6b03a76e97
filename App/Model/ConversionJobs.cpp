/*
 * Turns a file action on board cards into steps that alternate between a worker and the main loop.
 * startJob builds a JobRun and publishes toolJob, runStep converts one step and posts its outcome
 * back, and stepDone starts the next step or ends the job. stepFailed ends it too, or asks for a
 * folder and starts a new run for what is left. Such a retry shares the first run's JobChain, so
 * its cards join the same list. setSelf has to come before run, because each JobRun copies the
 * weak handle when it starts.
 */
#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "Model/ConversionJobs.h"
#include "Model/ConversionTexts.h"
#include "VarnelCore/Model/VarnelError.h"

namespace tesselwick {

// What one job and the retries started from its folder panel share: the
// cards they placed and whoever waits for their end.
struct ConversionJobs::JobChain {
    std::vector<std::string> placed;
    JobEnd onEnd;

    // Empties onEnd before calling it, so a second end does nothing and the callback may safely
    // start another job. A job without a callback passes through silently.
    void end() {
        if (JobEnd done = std::exchange(onEnd, nullptr)) done(placed);
    }
};

// The job loop's state. It lives in the chain of steps, not in the
// controller, so a closed board's job keeps converting.
struct ConversionJobs::JobRun {
    struct Step {
        varnel::ConversionRequest request;
        UUID card;  // results are placed beside it
    };

    std::string title;
    std::vector<Step> steps;
    // Advanced only by stepDone on the main loop, between two steps, so the worker can read it
    // without a lock.
    std::size_t index = 0;
    std::size_t count = 0;  // files the steps returned, cards or not
    std::shared_ptr<varnel::JobControl> control;
    bool canRetry = false;
    std::function<void(std::size_t index, std::string folder)> retry;
    std::shared_ptr<JobChain> chain;
    std::weak_ptr<ConversionJobs> owner;
    std::shared_ptr<MainLoop> loop;
    std::shared_ptr<Workers> workers;
    ConversionRunner engine;
};

namespace {

// Comparing with std::errc conditions instead of raw numbers also matches codes of other
// categories that map to the same condition.
bool isPermissionCode(const std::error_code& code) {
    return code == std::errc::permission_denied || code == std::errc::operation_not_permitted;
}

// Rethrowing is how the type behind an exception_ptr is found; the pointer must not be null.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const varnel::CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

ConversionJobs::ConversionJobs(const BoardDocument& document, const ControllerServices& services, Hooks hooks)
    : document_(document), services_(services), hooks_(std::move(hooks)) {}

bool ConversionJobs::isPermissionError(const std::exception_ptr& error) {
    std::exception_ptr current = error;
    while (current) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& thrown) {
            if (auto system = dynamic_cast<const std::system_error*>(&thrown); system && isPermissionCode(system->code()))
                return true;
            // Goes one level inward for an exception made by std::throw_with_nested; without a
            // nested one, current becomes null and the loop ends with false.
            auto nested = dynamic_cast<const std::nested_exception*>(&thrown);
            current = nested ? nested->nested_ptr() : nullptr;
        } catch (...) {
            return false;
        }
    }
    return false;
}

bool ConversionJobs::run(const FileAction& action, const std::vector<UUID>& ids,
                          const std::optional<std::string>& destination, JobEnd onEnd) {
    auto chain = std::make_shared<JobChain>();
    chain->onEnd = std::move(onEnd);
    return startJob(action, ids, destination, chain);
}

bool ConversionJobs::startJob(const FileAction& action, const std::vector<UUID>& ids,
                               const std::optional<std::string>& destination, const std::shared_ptr<JobChain>& chain) {
    // A retry passes this check because stepFailed clears toolJob before it asks for a folder.
    if (toolJob.get()) {
        hooks_.showFailure(std::string(ConversionTexts::anotherConversionRunning));
        return false;
    }
    std::vector<const CanvasItem*> cards;
    for (const UUID& id : ids) {
        const CanvasItem* item = document_.find(id);
        if (item && item->kind == ItemKind::file && item->path) cards.push_back(item);
    }
    if (cards.empty()) return false;
    // Stable, so cards of which neither reads before the other keep the order of the ids.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const CanvasItem* a, const CanvasItem* b) { return BoardDocument::readsBefore(*a, *b); });

    std::vector<std::filesystem::path> inputs;
    std::vector<UUID> stepIDs;
    for (const CanvasItem* card : cards) {
        inputs.emplace_back(*card->path);
        stepIDs.push_back(card->id);
    }
    const bool combined = action.mode == FileAction::Mode::combined;
    if (combined) stepIDs = {cards.back()->id};  // the lowest row's right-most card
    std::optional<std::filesystem::path> folder;
    if (destination) folder = *destination;

    auto run = std::make_shared<JobRun>();
    run->title = action.title;
    std::vector<varnel::ConversionRequest> requests = action.requests(inputs, folder);
    run->steps.reserve(std::min(requests.size(), stepIDs.size()));
    // Pairs request i with card i and stops at the shorter list; a combined action has one card
    // left here, so it yields at most one step.
    for (std::size_t i = 0; i < requests.size() && i < stepIDs.size(); ++i)
        run->steps.push_back({std::move(requests[i]), stepIDs[i]});
    // From here on steps is never empty, which runStep needs for its division and its first
    // look-up.
    if (run->steps.empty()) return false;
    run->control = std::make_shared<varnel::JobControl>();
    // Only a job without a chosen folder may ask for one, so a retry that is refused again is
    // reported instead of reopening the panel.
    run->canRetry = !destination;
    std::weak_ptr<ConversionJobs> weak = self_;
    // Holds copies and a weak handle, since the caller's arguments are gone by the time a step
    // fails. It doesn't capture the run, which owns this function and would then keep itself
    // alive.
    run->retry = [weak, action, stepIDs, given = ids, chain](std::size_t index, std::string chosen) {
        auto self = weak.lock();
        if (!self) return;
        // In each mode the retry starts at the failed step: with cards A, B, C and index 1 it
        // takes B and C, and A's results stay. A combined action needs all the given ids again, as
        // stepIDs names only the last card.
        std::vector<UUID> again = given;
        if (action.mode == FileAction::Mode::each)
            again.assign(stepIDs.begin() + static_cast<std::ptrdiff_t>(std::min(index, stepIDs.size())), stepIDs.end());
        // If no job starts, for instance because the cards are gone, no step will end the chain,
        // so it is ended here.
        if (!self->startJob(action, again, chosen, chain)) chain->end();
    };
    run->chain = chain;
    run->owner = weak;
    // The run takes its own loop, workers and engine, so later steps don't reach through a
    // controller that may be gone.
    run->loop = services_.loop;
    run->workers = services_.workers;
    run->engine = services_.conversion ? services_.conversion : conversionEngine();

    // Set before the first step, because progress reports are dropped unless toolJob carries this
    // run's control.
    toolJob.set(ToolJob{action.title, 0, run->control});
    runStep(run);
    return true;
}

void ConversionJobs::runStep(const std::shared_ptr<JobRun>& run) {
    auto step = [run = run]() mutable {  // its own copy, so it can move to the main loop
        const std::size_t index = run->index;
        // Each step fills an equal part of the bar: with 4 steps, index 2 and fraction 0.5 give (2
        // + 0.5) * 0.25 = 0.625.
        const double share = 1.0 / static_cast<double>(run->steps.size());
        auto progress = [loop = run->loop, owner = run->owner, control = run->control, index, share](double fraction) {
            loop->post([owner, control, value = (static_cast<double>(index) + fraction) * share] {
                auto self = owner.lock();
                // A late report of an earlier job never moves a newer job's bar.
                if (!self || !self->toolJob.get() || self->toolJob.get()->control != control) return;
                self->toolJob.modify([&](std::optional<ToolJob>& job) { job->progress = value; });
            });
        };
        std::vector<std::filesystem::path> urls;
        // An exception can't leave the worker by itself, so it is kept and handed to stepFailed on
        // the main loop.
        std::exception_ptr error;
        try {
            urls = run->engine(run->steps[index].request, *run->control, progress);
        } catch (...) {
            error = std::current_exception();
        }
        // The run moves to the main loop, so nothing of it is released on this thread.
        auto loop = run->loop;
        loop->post([run = std::move(run), urls = std::move(urls), error] {
            if (error) {
                stepFailed(run, error);
            } else {
                stepDone(run, urls);
            }
        });
    };
    if (run->workers) {
        run->workers->run(Workers::Priority::userInitiated, std::move(step));
    } else {
        step();
    }
}

void ConversionJobs::stepDone(const std::shared_ptr<JobRun>& run, const std::vector<std::filesystem::path>& urls) {
    run->count += urls.size();
    auto self = run->owner.lock();
    if (self) {
        // Placing reads the card at the current index, so the index moves on only afterwards.
        for (const UUID& id : self->hooks_.place(urls, run->steps[run->index].card)) {
            if (const CanvasItem* card = self->document_.find(id); card && card->path)
                run->chain->placed.push_back(*card->path);
        }
    }
    ++run->index;
    if (run->index < run->steps.size()) {
        runStep(run);
    } else if (self) {
        self->endJob(*run);
    }
}

void ConversionJobs::stepFailed(const std::shared_ptr<JobRun>& run, const std::exception_ptr& error) {
    auto self = run->owner.lock();
    if (!self) return;
    // A stopped job ends like a finished one: cards from earlier steps stay and are counted in the
    // notice.
    if (isCancellation(error)) {
        self->endJob(*run);
        return;
    }
    // Cleared before the panel or the alert, so a retry can start the next job.
    self->toolJob.set(std::nullopt);
    if (run->canRetry && isPermissionError(error)) {
        const auto& inputs = run->steps[run->index].request.inputs;
        if (auto folder = inputs.empty() ? std::nullopt : self->chooseOutputFolder(inputs.front())) {
            // The retry now answers for ending the chain, so this path returns without doing it.
            run->retry(run->index, *folder);
            return;
        }
    }
    self->reportFailure(error, run->title);
    run->chain->end();
}

void ConversionJobs::endJob(JobRun& run) {
    // Cleared before the notice, so whoever waits sees no job.
    toolJob.set(std::nullopt);
    // A job stopped before any file was returned ends without a notice.
    if (run.count >= 1) hooks_.show(ConversionTexts::added(run.count));
    run.chain->end();
}

std::optional<std::string> ConversionJobs::chooseOutputFolder(const std::filesystem::path& near) {
    if (!services_.dialogs) return std::nullopt;
    std::optional<std::string> chosen =
        services_.dialogs->chooseFolder(near.parent_path().string(),
                                        ConversionTexts::cantSaveNextTo(near.filename().string()),
                                        std::string(ConversionTexts::saveHere));
    // An empty path counts as a cancelled panel, so the caller reports the original error.
    if (chosen && chosen->empty()) return std::nullopt;
    return chosen;
}

void ConversionJobs::reportFailure(const std::exception_ptr& error, const std::string& title) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        hooks_.report(thrown, title);
    } catch (...) {
        // The report hook takes a std::exception, so anything else thrown is replaced by one.
        hooks_.report(std::runtime_error("unknown error"), title);
    }
}

}  // namespace tesselwick
