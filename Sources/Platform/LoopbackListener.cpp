#include "Platform/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <linux/sockios.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <utility>

namespace tesselwick {

namespace {

constexpr std::uint64_t kWakeKey = 0;
constexpr std::uint64_t kListenerBit = std::uint64_t{1} << 63;
// Reads of leftovers before closing a connection told busy; bounded so that
// a fast sender cannot hold the loop.
constexpr int kBusyLeftoverReads = 4;
// Progress of waiting bytes is looked for this many times per send deadline,
// so a stalled connection closes at most an eighth of it late.
constexpr int kSendChecksPerDeadline = 8;

}  // namespace

struct LoopbackListener::Listener {
    int fd = -1;
    SessionMaker makeSession;
    StateHandler onState;
    bool paused = false;
    Clock::time_point resumeAt{};
};

struct LoopbackListener::Connection {
    enum class Phase { receiving, idle, sending, draining };

    ConnectionID id = 0;
    int fd = -1;
    Phase phase = Phase::receiving;
    std::unique_ptr<Session> session;
    std::string pending;       // bytes to write, from `written` on
    std::size_t written = 0;
    Task whenFreed;            // runs once `pending` is freed
    // The peer's progress through the bytes sent: those handed to the kernel
    // in all, and of them those it had taken at the last look.
    std::uint64_t handed = 0;
    std::uint64_t taken = 0;
    Clock::time_point progressAt{};  // the last step of the waiting bytes
    Clock::time_point sendCheck{};   // when to look for progress next
    bool closeAfterSending = false;
    Clock::time_point deadline{};
    Clock::time_point acceptedAt{};
    Clock::time_point lastArrival{};
    std::size_t received = 0;   // bytes read so far
    std::uint32_t watched = 0;  // epoll events registered
};

LoopbackListener::LoopbackListener(Options options) : options_(options) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wake_ < 0) throw std::system_error(errno, std::generic_category(), "epoll");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeKey;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    thread_ = std::thread([this] { run(); });
}

LoopbackListener::~LoopbackListener() {
    shutdown();
    ::close(wake_);
    ::close(epoll_);
}

void LoopbackListener::shutdown() {
    {
        std::lock_guard lock(postMutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    runPosted();  // releases anyone waiting in cancel and closes sockets bound meanwhile
    for (auto& [id, connection] : connections_) ::close(connection->fd);
    for (auto& [id, listener] : listeners_) ::close(listener->fd);
    connections_.clear();
    listeners_.clear();
    connectionCount_ = 0;
}

LoopbackListener::Listening LoopbackListener::listen(std::uint16_t port, SessionMaker makeSession,
                                                      StateHandler onState) {
    // CLOEXEC: a child process must never keep the port bound after quit.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return {0, errno};
    // Reuse of an address whose old connections sit in TIME_WAIT; never
    // SO_REUSEPORT, which would let a second process share the port.
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        int error = errno;
        ::close(fd);
        return {0, error};
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ListenerID id = nextListenerID_++;
    {
        std::lock_guard lock(postMutex_);
        if (stopping_) {
            ::close(fd);
            return {0, ECANCELED};
        }
    }
    post([this, id, fd, makeSession = std::move(makeSession), onState = std::move(onState)]() mutable {
        startAccepting(id, fd, std::move(makeSession), std::move(onState));
    });
    return {id, 0, ntohs(address.sin_port)};
}

void LoopbackListener::cancel(ListenerID id) {
    auto close = [this, id] {
        auto found = listeners_.find(id);
        if (found == listeners_.end()) return;
        ::close(found->second->fd);  // also leaves the epoll set
        listeners_.erase(found);
    };
    if (std::this_thread::get_id() == thread_.get_id()) return close();
    // Waits, so that the port is free for a new listener when this returns.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> closed = done->get_future();
    {
        std::lock_guard lock(postMutex_);
        if (stopping_) return;
        posts_.push_back([close, done] {
            close();
            done->set_value();
        });
    }
    std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    closed.wait();
}

void LoopbackListener::post(Task task) {
    {
        std::lock_guard lock(postMutex_);
        if (stopping_) return;
        posts_.push_back(std::move(task));
    }
    std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
}

void LoopbackListener::startAccepting(ListenerID id, int fd, SessionMaker makeSession, StateHandler onState) {
    auto listener = std::make_unique<Listener>();
    listener->fd = fd;
    listener->makeSession = std::move(makeSession);
    listener->onState = std::move(onState);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = id | kListenerBit;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
        int error = errno;
        ::close(fd);
        if (listener->onState) listener->onState({State::Kind::failed, error});
        return;
    }
    auto& stored = *(listeners_[id] = std::move(listener));
    if (stored.onState) stored.onState({State::Kind::ready, 0});
}

void LoopbackListener::run() {
    epoll_event events[64];
    for (;;) {
        int count = epoll_wait(epoll_, events, 64, waitMilliseconds());
        {
            std::lock_guard lock(postMutex_);
            if (stopping_) return;
        }
        for (int i = 0; i < count; ++i) handleEvent(events[i].data.u64, events[i].events);
        runPosted();
        expireDeadlines();
        for (ConnectionID id : rewatch_) {
            auto found = connections_.find(id);
            if (found != connections_.end()) watch(*found->second);
        }
        rewatch_.clear();
        closed_.clear();
    }
}

void LoopbackListener::runPosted() {
    std::vector<Task> tasks;
    {
        std::lock_guard lock(postMutex_);
        tasks.swap(posts_);
    }
    for (auto& task : tasks) task();
}

void LoopbackListener::handleEvent(std::uint64_t key, std::uint32_t events) {
    if (key == kWakeKey) {
        std::uint64_t value;
        (void)!::read(wake_, &value, sizeof value);
        return;
    }
    if (key & kListenerBit) {
        auto found = listeners_.find(key & ~kListenerBit);
        if (found != listeners_.end()) accept(*found->second);
        return;
    }
    auto found = connections_.find(key);
    if (found == connections_.end()) return;
    Connection& connection = *found->second;
    if ((events & EPOLLOUT) && !connection.pending.empty()) writeOut(connection);
    if (!connections_.count(key)) return;
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
        if (connection.phase == Connection::Phase::receiving) readFrom(connection);
        else if (connection.phase == Connection::Phase::draining) drain(connection);
        // Dead while answering: always reported, so it must end here.
        else if (events & (EPOLLHUP | EPOLLERR)) destroy(connection.id);
    }
}

void LoopbackListener::accept(Listener& listener) {
    for (int accepted = 0; accepted < 64; ++accepted) {
        int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                // Level-triggered: the pending connection would wake us at once
                // again, so stop watching the socket for a moment.
                listener.paused = true;
                ++acceptPauses_;
                listener.resumeAt = Clock::now() + options_.acceptPause;
                epoll_event event{};
                epoll_ctl(epoll_, EPOLL_CTL_MOD, listener.fd, &event);
            }
            return;
        }
        if (connections_.size() >= options_.maxConnections - options_.maxConnections / 8) makeRoom();
        if (connections_.size() >= options_.maxConnections) {
            tellBusy(fd);
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->id = nextConnectionID_++;
        connection->fd = fd;
        connection->acceptedAt = connection->lastArrival = Clock::now();
        connection->deadline = connection->acceptedAt + options_.receiveDeadline;
        ConnectionID id = connection->id;
        Connection& stored = *(connections_[id] = std::move(connection));
        connectionCount_ = connections_.size();
        epoll_event event{};
        event.events = stored.watched = EPOLLIN;
        event.data.u64 = id;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
        stored.session = listener.makeSession(id);
    }
}

// Slow or silent senders must not starve real clients until their deadline:
// the receiving connection that has sent the least, the longest silent among
// equals, gives way. Young ones are spared, as they have had no time to send.
void LoopbackListener::makeRoom() {
    const Clock::time_point settled = Clock::now() - options_.evictionGrace;
    Connection* slowest = nullptr;
    for (auto& [id, connection] : connections_) {
        if (connection->phase != Connection::Phase::receiving || connection->acceptedAt > settled) continue;
        if (!slowest || std::tie(connection->received, connection->lastArrival) <
                            std::tie(slowest->received, slowest->lastArrival)) {
            slowest = connection.get();
        }
    }
    if (!slowest) return;
    if (slowest->pending.empty()) tellBusy(slowest->fd);
    destroy(slowest->id);
}

void LoopbackListener::tellBusy(int fd) {
    if (options_.busyAnswer.empty()) return;
    // Best effort: a full send buffer loses the answer rather than stall the loop.
    (void)!::send(fd, options_.busyAnswer.data(), options_.busyAnswer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    // Closing over unread bytes would reset the connection, which can destroy
    // the answer before the peer reads it: what already arrived is dropped.
    static thread_local std::string chunk(kReadSize, '\0');
    for (int read = 0; read < kBusyLeftoverReads; ++read) {
        if (::recv(fd, chunk.data(), kReadSize, MSG_DONTWAIT) <= 0) break;
    }
}

void LoopbackListener::watch(Connection& connection) {
    std::uint32_t wanted = 0;
    if (connection.phase == Connection::Phase::receiving || connection.phase == Connection::Phase::draining)
        wanted |= EPOLLIN;
    if (!connection.pending.empty()) wanted |= EPOLLOUT;
    if (wanted == connection.watched) return;
    epoll_event event{};
    event.events = wanted;
    event.data.u64 = connection.id;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd, &event);
    connection.watched = wanted;
}

void LoopbackListener::readFrom(Connection& connection) {
    static thread_local std::string chunk(kReadSize, '\0');
    ssize_t count = ::recv(connection.fd, chunk.data(), kReadSize, 0);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    bool finished = count <= 0;
    std::string_view bytes(chunk.data(), count > 0 ? static_cast<std::size_t>(count) : 0);
    connection.received += bytes.size();
    connection.lastArrival = Clock::now();
    if (finished) {
        // An ended stream stays readable: never read it again.
        connection.phase = Connection::Phase::idle;
        watch(connection);
    }
    if (connection.session) connection.session->received(bytes, finished);
}

void LoopbackListener::drain(Connection& connection) {
    static thread_local std::string chunk(kReadSize, '\0');
    ssize_t count = ::recv(connection.fd, chunk.data(), kReadSize, 0);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (count <= 0) destroy(connection.id);
}

void LoopbackListener::send(ConnectionID id, std::string bytes) {
    auto found = connections_.find(id);
    if (found == connections_.end()) return;
    Connection& connection = *found->second;
    if (connection.closeAfterSending) return;
    queue(connection, std::move(bytes));
    if (connection.phase == Connection::Phase::idle) connection.phase = Connection::Phase::sending;
    writeOut(connection);
}

void LoopbackListener::sendAndClose(ConnectionID id, std::string bytes, Task whenFreed) {
    auto found = connections_.find(id);
    if (found == connections_.end() || found->second->closeAfterSending) {
        std::string().swap(bytes);
        if (whenFreed) whenFreed();
        return;
    }
    Connection& connection = *found->second;
    connection.closeAfterSending = true;
    connection.phase = Connection::Phase::sending;
    queue(connection, std::move(bytes));
    connection.whenFreed = std::move(whenFreed);
    writeOut(connection);
}

void LoopbackListener::answer(ConnectionID id, std::string bytes, Task whenFreed) {
    if (std::this_thread::get_id() == thread_.get_id()) return sendAndClose(id, std::move(bytes), std::move(whenFreed));
    post([this, id, bytes = std::move(bytes), whenFreed = std::move(whenFreed)]() mutable {
        sendAndClose(id, std::move(bytes), std::move(whenFreed));
    });
}

void LoopbackListener::queue(Connection& connection, std::string bytes) {
    if (!connection.pending.empty()) {
        connection.pending += bytes;
        return;
    }
    connection.pending = std::move(bytes);
    // The send deadline runs from here; what the peer had taken before counts for nothing.
    int unsent = 0;
    connection.taken = connection.handed;
    if (::ioctl(connection.fd, SIOCOUTQ, &unsent) == 0) connection.taken -= static_cast<std::uint64_t>(unsent);
    connection.progressAt = Clock::now();
    connection.sendCheck = connection.progressAt + options_.sendDeadline / kSendChecksPerDeadline;
}

void LoopbackListener::freePending(Connection& connection) {
    std::string().swap(connection.pending);
    connection.written = 0;
    if (Task whenFreed = std::exchange(connection.whenFreed, {})) whenFreed();
}

// A reader that takes its bytes slowly lets the kernel's queue shrink long
// before there is room for more of ours: its acknowledged bytes count as
// progress too, not only our own writes.
void LoopbackListener::checkSendProgress(Connection& connection, Clock::time_point now) {
    int unsent = 0;
    if (::ioctl(connection.fd, SIOCOUTQ, &unsent) == 0) {
        std::uint64_t taken = connection.handed - static_cast<std::uint64_t>(unsent);
        if (taken > connection.taken) {
            connection.taken = taken;
            connection.progressAt = now;
        }
    }
    if (now - connection.progressAt >= options_.sendDeadline) return destroy(connection.id);
    connection.sendCheck = now + options_.sendDeadline / kSendChecksPerDeadline;
}

void LoopbackListener::writeOut(Connection& connection) {
    while (connection.written < connection.pending.size()) {
        ssize_t count = ::send(connection.fd, connection.pending.data() + connection.written,
                               connection.pending.size() - connection.written, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            // A failed send ends the connection; the error is not reported.
            destroy(connection.id);
            return;
        }
        connection.written += static_cast<std::size_t>(count);
        connection.handed += static_cast<std::uint64_t>(count);
        connection.progressAt = Clock::now();
    }
    if (connection.written < connection.pending.size()) return watch(connection);
    freePending(connection);
    finishSending(connection);
}

void LoopbackListener::finishSending(Connection& connection) {
    if (!connection.closeAfterSending) {
        if (connection.phase == Connection::Phase::sending) connection.phase = Connection::Phase::idle;
        watch(connection);
        return;
    }
    // Closing with unread bytes would send a reset that can destroy the
    // response before the peer reads it: end our side, then read to the end.
    // With nothing unread, closing ends the stream cleanly at once.
    char next;
    if (::recv(connection.fd, &next, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return destroy(connection.id);
    ::shutdown(connection.fd, SHUT_WR);
    connection.phase = Connection::Phase::draining;
    connection.deadline = Clock::now() + options_.drainLimit;
    watch(connection);
}

void LoopbackListener::stopReceiving(ConnectionID id) {
    auto found = connections_.find(id);
    if (found == connections_.end() || found->second->phase != Connection::Phase::receiving) return;
    found->second->phase = Connection::Phase::idle;
    // Watched anew at the end of the turn: an answer sent meanwhile spares
    // the change.
    rewatch_.push_back(id);
}

void LoopbackListener::close(ConnectionID id) { destroy(id); }

void LoopbackListener::destroy(ConnectionID id) {
    auto found = connections_.find(id);
    if (found == connections_.end()) return;
    // Moved out first: the session's destructor may call back into us.
    // Kept until the loop's turn ends: a session may close its own
    // connection from inside one of its calls.
    std::unique_ptr<Connection> connection = std::move(found->second);
    connections_.erase(found);
    ::close(connection->fd);
    connectionCount_ = connections_.size();
    freePending(*connection);
    closed_.push_back(std::move(connection));
}

void LoopbackListener::expireDeadlines() {
    auto now = Clock::now();
    for (auto& [id, listener] : listeners_) {
        if (listener->paused && now >= listener->resumeAt) {
            listener->paused = false;
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = id | kListenerBit;
            epoll_ctl(epoll_, EPOLL_CTL_MOD, listener->fd, &event);
        }
    }
    std::vector<ConnectionID> due;
    std::vector<ConnectionID> sending;
    for (auto& [id, connection] : connections_) {
        bool timed = connection->phase == Connection::Phase::receiving || connection->phase == Connection::Phase::draining;
        if (timed && now >= connection->deadline) due.push_back(id);
        if (!connection->pending.empty() && now >= connection->sendCheck) sending.push_back(id);
    }
    for (ConnectionID id : sending) {
        auto found = connections_.find(id);
        if (found != connections_.end()) checkSendProgress(*found->second, now);
    }
    for (ConnectionID id : due) {
        auto found = connections_.find(id);
        if (found == connections_.end()) continue;
        if (found->second->phase == Connection::Phase::draining) {
            destroy(id);
        } else {
            found->second->phase = Connection::Phase::idle;
            watch(*found->second);
            if (found->second->session) found->second->session->deadlinePassed();
        }
    }
}

int LoopbackListener::waitMilliseconds() const {
    Clock::time_point next = Clock::time_point::max();
    for (auto& [id, listener] : listeners_)
        if (listener->paused && listener->resumeAt < next) next = listener->resumeAt;
    for (auto& [id, connection] : connections_) {
        bool timed = connection->phase == Connection::Phase::receiving || connection->phase == Connection::Phase::draining;
        if (timed && connection->deadline < next) next = connection->deadline;
        if (!connection->pending.empty() && connection->sendCheck < next) next = connection->sendCheck;
    }
    if (next == Clock::time_point::max()) return -1;
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return wait < 0 ? 0 : static_cast<int>(wait);
}

}  // namespace tesselwick
