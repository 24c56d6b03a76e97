/*
 * Gathers changed paths in a shared Batching object that outlives no callback's need for it, since
 * events and timers hold it weakly. Incoming paths go through receive, which either hands over at
 * once or sets one timer; both ways end in handOver.
 */
#include "Model/FolderWatcher.h"

namespace tesselwick {

FolderWatcher::FolderWatcher(const std::vector<std::string>& paths, double latency, Handler handler,
                             std::shared_ptr<MainLoop> loop, const FolderEventsFactory& factory,
                             FolderEvents::Warning warning)
    : batching_(std::make_shared<Batching>()) {
    batching_->loop = std::move(loop);
    batching_->latency = latency;
    batching_->handler = std::move(handler);
    if (paths.empty() || !factory) return;
    std::weak_ptr<Batching> weak = batching_;
    events_ = factory(paths, batching_->loop, [weak](std::vector<std::string> changed) {
        if (auto batching = weak.lock()) batching->receive(std::move(changed));
    }, std::move(warning));
}

FolderWatcher::~FolderWatcher() { stop(); }

void FolderWatcher::stop() {
    if (events_) {
        events_->stop();
        events_.reset();
    }
    if (batching_->timer) batching_->loop->cancel(*batching_->timer);
    batching_->timer.reset();
    batching_->pending.clear();
    batching_->pendingSet.clear();
    // Without a handler, receive returns at once, so an event that still arrives gathers nothing.
    batching_->handler = nullptr;
}

void FolderWatcher::Batching::receive(std::vector<std::string> paths) {
    if (!handler) return;
    for (std::string& path : paths) {
        if (pendingSet.insert(path).second) pending.push_back(std::move(path));
    }
    // A timer already set will take the new paths along with the earlier ones.
    if (timer || pending.empty()) return;
    const double now = loop->now();
    if (!lastHandOver || now - *lastHandOver > latency) {
        handOver();
        return;
    }
    std::weak_ptr<Batching> weak = weak_from_this();
    // With latency 2, a hand-over at 10 and a change at 11.5, the timer waits 0.5.
    timer = loop->schedule(*lastHandOver + latency - now, [weak] {
        if (auto batching = weak.lock()) batching->handOver();
    });
}

void FolderWatcher::Batching::handOver() {
    timer.reset();
    lastHandOver = loop->now();
    // The batch is taken out before the handler runs, so paths received meanwhile start a new one.
    std::vector<std::string> batch = std::move(pending);
    pending.clear();
    pendingSet.clear();
    if (handler && !batch.empty()) handler(batch);
}

}  // namespace tesselwick
