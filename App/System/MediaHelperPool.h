#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Media/MediaHelperProcess.h"
#include "Runtime/MainLoop.h"

namespace tesselwick {

// A few media helper processes, each serving one request at a time. Waiting
// requests are served newest first, by a running helper before a new one is
// started. A helper that crashes, breaks the protocol or passes the time limit
// is killed; its request ends as none and a new helper takes its place at the
// next request. A helper idle for MediaHelperProcess::kIdleSeconds ends and is
// started again when needed. Main thread only; answers come on the main loop.
class MediaHelperPool : public std::enable_shared_from_this<MediaHelperPool> {
public:
    using Completion = std::function<void(MediaAnswer)>;
    using RequestID = std::uint64_t;

    static constexpr double kTimeout = 10;

    static std::shared_ptr<MediaHelperPool> make(MainLoop& loop, std::string program, std::size_t size,
                                                 double timeout = kTimeout, std::vector<std::string> arguments = {});
    ~MediaHelperPool();

    // `request.id` is set here. The completion gets exactly one answer (none on
    // failure) unless the request is cancelled first.
    RequestID submit(MediaRequest request, Completion completion);
    // A waiting request is dropped; a running one runs on and its answer is dropped.
    void cancel(RequestID id);
    // Cancels every waiting or running request that `matches`.
    void cancelWhere(const std::function<bool(const MediaRequest&)>& matches);
    // Sends a request that gets no answer to every running helper.
    void broadcast(MediaRequest request);

    std::size_t waitingCount() const { return waiting_.size(); }
    std::size_t startedHelpers() const { return startedHelpers_; }
    std::size_t runningHelpers() const;

    MediaHelperPool(MainLoop& loop, std::string program, std::size_t size, double timeout,
                    std::vector<std::string> arguments);

private:
    struct Job {
        MediaRequest request;
        Completion completion;
        bool cancelled = false;
    };
    struct Slot {
        std::unique_ptr<MediaHelperProcess> process;
        std::uint64_t generation = 0;  // which process the thread's posts come from
        std::unique_ptr<Job> running;
        MainLoop::TimerID timer = 0;
        MainLoop::TimerID idleTimer = 0;
        bool ending = false;  // killed for idling; its exit frees the slot
    };
    void pump();
    std::optional<std::size_t> freeSlot() const;
    void idleLater(std::size_t index);
    void idled(std::size_t index, std::uint64_t generation);
    bool startProcess(std::size_t index);
    void answered(std::size_t index, std::uint64_t generation, MediaAnswer answer);
    void exited(std::size_t index, std::uint64_t generation);
    void timedOut(std::size_t index, std::uint64_t generation);
    void complete(Slot& slot, MediaAnswer answer);

    MainLoop& loop_;
    std::string program_;
    std::vector<std::string> arguments_;
    double timeout_;
    std::vector<Slot> slots_;
    std::vector<Job> waiting_;  // newest last
    RequestID lastID_ = 0;
    std::uint64_t lastGeneration_ = 0;
    std::size_t startedHelpers_ = 0;
};

}  // namespace tesselwick
