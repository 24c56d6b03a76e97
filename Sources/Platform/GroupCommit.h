#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace tesselwick {

// Writes from many threads committed together: the first waiting thread
// commits every write queued meanwhile as one batch while the others wait for
// it, so a board read on eight threads pays for one commit, not eight. Each
// caller returns once the batch holding its write has been committed.
class GroupCommit {
public:
    using Write = std::function<void()>;
    using Commit = std::function<void(const std::vector<const Write*>& batch)>;

    explicit GroupCommit(Commit commit);

    void run(const Write& write);

private:
    struct Pending {
        const Write* write;
        bool done = false;
    };
    void commitQueued(std::unique_lock<std::mutex>& guard);

    Commit commit_;
    std::mutex lock_;
    std::condition_variable committed_;
    std::vector<Pending*> queue_;
    bool committing_ = false;
};

}  // namespace tesselwick
