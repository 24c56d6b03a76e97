/*
 * Runs a reader thread that turns inotify reads into batches of changed paths and hands them to
 * the main loop. The constructor opens both descriptors before starting the thread, and the watch
 * tree lives on that thread alone. Handlers run from tasks on the main loop, which reach them
 * through the shared Delivery. stop() ends the thread first and closes the descriptors after.
 */
#include "Platform/InotifyFolderEvents.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/InotifyWatchTree.h"

namespace tesselwick {

InotifyFolderEvents::InotifyFolderEvents(std::vector<std::string> roots, std::shared_ptr<MainLoop> loop,
                                         Handler handler, Warning warning)
    : loop_(std::move(loop)), delivery_(std::make_shared<Delivery>()) {
    delivery_->handler = std::move(handler);
    delivery_->warning = std::move(warning);
    inotifyFD_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stopFD_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (inotifyFD_ < 0 || stopFD_ < 0) {
        postWarning(std::string("Tesselwick: folders are not watched: ") + std::strerror(errno));
        // Set although nothing is watched, so that code waiting for isArmed() does not wait
        // forever.
        armed_ = true;
        return;
    }
    reader_ = std::thread([this, roots = std::move(roots)]() mutable { run(std::move(roots)); });
}

InotifyFolderEvents::~InotifyFolderEvents() { stop(); }

void InotifyFolderEvents::stop() {
    // The destructor calls stop() again after an explicit one; this keeps the descriptors from
    // being closed twice.
    if (delivery_->stopped) return;
    delivery_->stopped = true;
    stopping_ = true;
    if (reader_.joinable()) {
        const std::uint64_t one = 1;
        // The flag alone would not wake the thread, as its poll has no timeout; an eventfd takes
        // writes of eight bytes.
        [[maybe_unused]] auto written = write(stopFD_, &one, sizeof one);
        reader_.join();
    }
    // The thread polls and reads these descriptors until it ends, so they are closed after the
    // join.
    if (inotifyFD_ >= 0) close(inotifyFD_);
    if (stopFD_ >= 0) close(stopFD_);
    inotifyFD_ = stopFD_ = -1;
}

void InotifyFolderEvents::run(std::vector<std::string> roots) {
    InotifyWatchTree tree(inotifyFD_);
    auto isStopping = [this] { return stopping_.load(); };
    // Arming a large tree can take long, so stop() can interrupt it between folders.
    for (const std::string& root : roots) tree.addRoot(root, isStopping);
    armed_ = true;
    if (auto warning = tree.takeWarning()) postWarning(std::move(*warning));

    // Room for many events; inotify never splits one across reads.
    alignas(alignof(std::max_align_t)) char buffer[64 * 1024];
    pollfd waits[2] = {{inotifyFD_, POLLIN, 0}, {stopFD_, POLLIN, 0}};
    while (!stopping_) {
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // A stop wins over events that arrived with it; those stay unread.
        if (waits[1].revents) return;
        std::vector<InotifyEvent> events;
        // The descriptor does not block, so reading goes on until it is drained and a burst of
        // events makes one batch.
        for (;;) {
            ssize_t count = read(inotifyFD_, buffer, sizeof buffer);
            if (count <= 0) break;
            auto decoded = decodeInotifyEvents(buffer, static_cast<std::size_t>(count));
            events.insert(events.end(), std::make_move_iterator(decoded.begin()),
                          std::make_move_iterator(decoded.end()));
        }
        std::vector<std::string> paths = tree.changedPaths(events);
        if (auto warning = tree.takeWarning()) postWarning(std::move(*warning));
        if (!paths.empty()) post(std::move(paths));
    }
}

void InotifyFolderEvents::post(std::vector<std::string> paths) {
    // The task holds the Delivery and not this object, which may be gone by the time it runs.
    loop_->post([delivery = delivery_, paths = std::move(paths)]() mutable {
        if (!delivery->stopped && delivery->handler) delivery->handler(std::move(paths));
    });
}

void InotifyFolderEvents::postWarning(std::string line) {
    loop_->post([delivery = delivery_, line = std::move(line)] {
        if (!delivery->stopped && delivery->warning) delivery->warning(line);
    });
}

FolderEventsFactory InotifyFolderEvents::factory() {
    return [](const std::vector<std::string>& roots, std::shared_ptr<MainLoop> loop, FolderEvents::Handler handler,
              FolderEvents::Warning warning) -> std::unique_ptr<FolderEvents> {
        return std::make_unique<InotifyFolderEvents>(roots, std::move(loop), std::move(handler), std::move(warning));
    };
}

}  // namespace tesselwick
