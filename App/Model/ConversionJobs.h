#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Model/ControllerServices.h"
#include "Runtime/Published.h"
#include "Tools/FileAction.h"
#include "VarnelCore/Model/JobControl.h"

namespace tesselwick {

// The board's conversion jobs, one at a time: each converts file cards step
// by step off the main thread and has its controller place the results
// beside their cards. A job's state lives in its chain of steps, so a closed
// board's job keeps converting; only the placing stops.
class ConversionJobs {
public:
    // The one running conversion job; its progress runs from 0 to 1 over the
    // whole job, and Stop cancels its control.
    struct ToolJob {
        std::string title;
        double progress = 0;
        std::shared_ptr<varnel::JobControl> control;
        friend bool operator==(const ToolJob&, const ToolJob&) = default;
    };
    // Called once when a job, and any retry started from its folder panel,
    // has ended, with the paths of the cards it placed in placing order.
    using JobEnd = std::function<void(std::vector<std::string> placedPaths)>;

    // What the jobs ask of their controller.
    struct Hooks {
        // Turns one step's files into cards beside the card; returns the placed ids.
        std::function<std::vector<UUID>(const std::vector<std::filesystem::path>&, const UUID& beside)> place;
        std::function<void(std::string)> show;  // a notice
        std::function<void(std::string)> showFailure;  // a notice of what could not be done
        std::function<void(const std::exception&, const std::string& title)> report;  // an alert
    };

    ConversionJobs(const BoardDocument& document, const ControllerServices& services, Hooks hooks);
    ConversionJobs(const ConversionJobs&) = delete;
    ConversionJobs& operator=(const ConversionJobs&) = delete;

    // The handle the steps hold; it must share the owner's lifetime, so
    // nothing is placed once the owner is gone.
    void setSelf(std::weak_ptr<ConversionJobs> self) { self_ = std::move(self); }

    // Converts the file cards among the ids, in reading order, one step at a
    // time, placing results beside their cards; results go to `destination`,
    // else beside each request's first input. Returns whether a job started
    // (none while another runs, or without a file card); `onEnd` is called
    // only for a job that started.
    bool run(const FileAction& action, const std::vector<UUID>& ids,
             const std::optional<std::string>& destination, JobEnd onEnd = {});
    // A refused read or write (EACCES or EPERM), looked for through nested
    // exceptions at any depth.
    static bool isPermissionError(const std::exception_ptr& error);

    Published<std::optional<ToolJob>> toolJob;

private:
    struct JobRun;
    struct JobChain;

    bool startJob(const FileAction& action, const std::vector<UUID>& ids,
                  const std::optional<std::string>& destination, const std::shared_ptr<JobChain>& chain);
    static void runStep(const std::shared_ptr<JobRun>& run);
    static void stepDone(const std::shared_ptr<JobRun>& run, const std::vector<std::filesystem::path>& urls);
    static void stepFailed(const std::shared_ptr<JobRun>& run, const std::exception_ptr& error);
    // Done or stopped: the job is cleared, its count told and its chain ended.
    void endJob(JobRun& run);
    std::optional<std::string> chooseOutputFolder(const std::filesystem::path& near);
    void reportFailure(const std::exception_ptr& error, const std::string& title);

    const BoardDocument& document_;
    const ControllerServices& services_;
    Hooks hooks_;
    std::weak_ptr<ConversionJobs> self_;
};

}  // namespace tesselwick
