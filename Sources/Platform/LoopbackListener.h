#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tesselwick {

// TCP listeners on 127.0.0.1 and the connections they accept, all served by
// one I/O thread on epoll that lives as long as this object. Each accepted
// connection gets a Session, which sees its bytes and answers through the
// listener's connection calls. Sessions, connection calls and state handlers
// run on the I/O thread only; other threads reach it through post().
// Connections outlive the listening socket that accepted them.
class LoopbackListener {
public:
    using ConnectionID = std::uint64_t;
    using ListenerID = std::uint64_t;
    using Task = std::function<void()>;

    struct Options {
        std::chrono::milliseconds receiveDeadline{30000};  // from accept until the session answers
        std::chrono::milliseconds drainLimit{2000};        // reading leftovers after the last bytes were sent
        // Bytes waiting to be sent that the peer takes no step of for this
        // long close the connection: a client that never reads must not hold
        // its answer for ever.
        std::chrono::milliseconds sendDeadline{30000};
        // At most this many are open. Once the last eighth is in use, each new
        // connection first closes the receiving connection that has sent the
        // least (the longest silent among equals) and is older than
        // evictionGrace; with none to close at the limit, the new one is told
        // busy at once.
        std::size_t maxConnections = 256;
        std::chrono::milliseconds evictionGrace{250};
        // Written without blocking, unasked, to a connection closed for want
        // of room (none when empty).
        std::string busyAnswer;
        std::chrono::milliseconds acceptPause{100};  // after running out of descriptors
    };

    class Session {
    public:
        virtual ~Session() = default;
        // Bytes that arrived; `finished` when the peer ended its side or the
        // read failed after them (then nothing more arrives).
        virtual void received(std::string_view bytes, bool finished) = 0;
        // The receive deadline passed while the connection was still receiving.
        virtual void deadlinePassed() = 0;
    };
    using SessionMaker = std::function<std::unique_ptr<Session>(ConnectionID)>;

    struct State {
        enum class Kind { ready, failed };
        Kind kind = Kind::ready;
        int error = 0;  // errno, for failed
    };
    using StateHandler = std::function<void(State)>;

    struct Listening {
        ListenerID id = 0;  // 0 when binding failed
        int error = 0;      // errno of the failed socket, bind or listen
        std::uint16_t port = 0;  // the bound port (port 0 asks for any free one)
    };

    static constexpr std::size_t kReadSize = 65536;

    LoopbackListener() : LoopbackListener(Options{}) {}
    explicit LoopbackListener(Options options);
    // Stops the I/O thread and closes every socket.
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Binds and listens at once on the calling thread; the I/O thread then
    // starts accepting and reports ready through `onState`. Any thread.
    Listening listen(std::uint16_t port, SessionMaker makeSession, StateHandler onState);
    // Closes the listening socket before it returns, so the port is free again;
    // accepted connections go on. Any thread.
    void cancel(ListenerID id);
    // Runs `task` on the I/O thread soon. Any thread; dropped after shutdown.
    void post(Task task);
    // Joins the I/O thread after closing every socket; later posts are dropped.
    void shutdown();

    // On the I/O thread: acts on a connection by id (nothing when it is gone).
    void send(ConnectionID id, std::string bytes);
    // Sends the last bytes and closes; when unread bytes are waiting, it
    // ends the sending side first and reads leftovers until the peer's end
    // or the drain limit. `whenFreed` runs on the I/O thread once the bytes
    // are freed: sent in full, dropped with the connection, or at once when
    // the connection is gone.
    void sendAndClose(ConnectionID id, std::string bytes, Task whenFreed = {});
    // sendAndClose from any thread: at once on the I/O thread, else posted there.
    void answer(ConnectionID id, std::string bytes, Task whenFreed = {});
    // Reads nothing more (unread bytes wait in the kernel).
    void stopReceiving(ConnectionID id);
    void close(ConnectionID id);

    // Connections open now. Any thread.
    std::size_t connectionCount() const { return connectionCount_.load(); }
    // How often accepting paused for want of descriptors. Any thread.
    std::size_t acceptPauses() const { return acceptPauses_.load(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Listener;
    struct Connection;

    void run();
    void runPosted();
    void handleEvent(std::uint64_t key, std::uint32_t events);
    void startAccepting(ListenerID id, int fd, SessionMaker makeSession, StateHandler onState);
    void accept(Listener& listener);
    void makeRoom();
    void tellBusy(int fd);
    void readFrom(Connection& connection);
    void drain(Connection& connection);
    void queue(Connection& connection, std::string bytes);
    void writeOut(Connection& connection);
    void finishSending(Connection& connection);
    void freePending(Connection& connection);
    void checkSendProgress(Connection& connection, Clock::time_point now);
    void watch(Connection& connection);
    void destroy(ConnectionID id);
    void expireDeadlines();
    int waitMilliseconds() const;

    Options options_;
    int epoll_ = -1;
    int wake_ = -1;  // eventfd
    std::thread thread_;
    std::mutex postMutex_;
    std::vector<Task> posts_;
    bool stopping_ = false;  // guarded by postMutex_
    std::atomic<ListenerID> nextListenerID_{1};
    std::atomic<std::size_t> connectionCount_{0};
    std::atomic<std::size_t> acceptPauses_{0};
    // I/O thread only.
    std::map<ListenerID, std::unique_ptr<Listener>> listeners_;
    std::map<ConnectionID, std::unique_ptr<Connection>> connections_;
    std::vector<std::unique_ptr<Connection>> closed_;  // freed at the end of the loop's turn
    std::vector<ConnectionID> rewatch_;                // watched anew at the end of the loop's turn
    ConnectionID nextConnectionID_ = 1;
};

}  // namespace tesselwick
