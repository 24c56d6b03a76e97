/*
 * Takes the service from off through starting to running or failed. A start checks the port, gets
 * a token (loaded or newly made on the token store's queue), then listens, and the listener's
 * report settles the status. Work done elsewhere comes back through the main loop with a
 * generation number, so results of a superseded start or listener are dropped. The server outlives
 * restarts, while each listener gets a fresh endpoint holding the token and port of that moment.
 */
#include "MCP/MCPController.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "Foundation/Base64.h"
#include "MCP/ClaudeExtension.h"
#include "MCP/MCPConnection.h"
#include "MCP/MCPTokenStore.h"

#ifndef TESSELWICK_VERSION
#define TESSELWICK_VERSION ""
#endif

namespace tesselwick {

namespace {

std::shared_ptr<MCPController>& sharedSlot() {
    static std::shared_ptr<MCPController> controller;
    return controller;
}

constexpr std::int64_t kLowestPort = 1024;
constexpr std::int64_t kHighestPort = 65535;
constexpr std::size_t kLoggedNameLimit = 200;

// A client chooses its own name: control characters could forge log lines.
std::string loggable(std::string_view text) {
    // The limit counts bytes read, not written: a newline (0x0a) becomes the four characters \x0a
    // but counts as one, so 200 control bytes give 800 characters.
    std::string out;
    std::size_t kept = 0;
    for (unsigned char c : text) {
        if (kept >= kLoggedNameLimit) break;
        if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
        ++kept;
    }
    return out;
}

}  // namespace

const std::string& MCPController::instructions() {
    static const std::string text =
        "Tesselwick shows the files in folders the user chose as cards on boards, sorted into groups. Use these tools "
        "to find files and to organize the open board. Board changes only move cards: files stay where they are on "
        "disk, and the user can undo with Ctrl+Z. Before every change, Tesselwick saves the board's arrangement to its "
        "history (list_history, restore_history), so a change the user doesn't like can be taken back. Groups can be "
        "grids or labeled rows (arrange_rows), where each row holds any number of cards. Converting files writes new "
        "files next to the originals and always asks the user in Tesselwick first. Refer to files and groups by the "
        "ids these tools return; file paths and exact group names also work.";
    return text;
}

std::shared_ptr<MCPController> MCPController::make(Services services) {
    return std::shared_ptr<MCPController>(new MCPController(std::move(services)));
}

// The initializers after the first read services_, not the parameter, which has been moved from by
// then. This relies on services_ being declared before the other members.
MCPController::MCPController(Services services)
    : services_(std::move(services)),
      loopback_(std::make_shared<LoopbackListener>(MCPConnection::serving(services_.connections))),
      requestBudget_(std::make_shared<RequestBudget>()),
      tokenStore_(std::make_shared<MCPTokenStore>(services_.secrets, services_.dataFolder, services_.workers)) {}

MCPController::~MCPController() { shutdown(); }

std::shared_ptr<MCPController> MCPController::shared() { return sharedSlot(); }

void MCPController::installShared(std::shared_ptr<MCPController> controller) { sharedSlot() = std::move(controller); }

std::string MCPController::url() const {
    return "http://127.0.0.1:" + std::to_string(services_.port()) + "/mcp";
}

void MCPController::start() {
    // Drops the old listener and makes its pending reports stale before the port is checked, so a
    // rejected port leaves nothing listening.
    stop();
    std::int64_t port = services_.port();
    if (port < kLowestPort || port > kHighestPort) {
        status.set(Status::failed("Choose a port from 1024 to 65535."));
        return;
    }
    status.set(Status::starting());
    std::uint64_t generation = ++startGeneration_;
    startPort_ = static_cast<std::uint16_t>(port);
    if (token.get().empty()) {
        loadToken(generation);
        return;
    }
    // Even with a token at hand, listening waits for a later turn of the loop. A stop before then
    // changes the status and a newer start changes the generation; either one makes this call do
    // nothing.
    services_.loop.post([weak = weak_from_this(), generation] {
        if (auto self = weak.lock()) self->continueStart(generation);
    });
}

void MCPController::loadToken(std::uint64_t generation) {
    if (loading_) return;  // the load in flight serves this start too
    loading_ = true;
    std::weak_ptr<MCPController> weak = weak_from_this();
    MainLoop& loop = services_.loop;
    RandomSource random = services_.random;
    // The task holds the store itself but the controller only weakly, so a token can still be read
    // or written after the controller is gone.
    tokenStore_->enqueue([weak, &loop, random, store = tokenStore_, generation] {
        std::optional<std::string> loaded = store->read();
        std::string error;
        if (!loaded) {
            try {
                loaded = makeToken(random);
                store->write(*loaded);
            } catch (const std::exception& failure) {
                // A token that could not be stored is not handed on; the start then fails with
                // this message unless a reset has supplied a token meanwhile.
                loaded.reset();
                error = failure.what();
            }
        }
        loop.post([weak, generation, loaded, error] {
            if (auto self = weak.lock()) self->tokenLoaded(generation, loaded, error);
        });
    });
}

void MCPController::tokenLoaded(std::uint64_t, std::optional<std::string> loaded, std::string error) {
    loading_ = false;
    // A reset while loading wins: its token was stored after this one.
    if (loaded && token.get().empty()) token.set(*loaded);
    if (token.get().empty()) {
        // A stop during the load has already set the status to off, which a late failure must not
        // overwrite.
        if (status.get() == Status::starting()) status.set(Status::failed(error));
        return;
    }
    // Uses the latest start, not the one that began the load. If start 1 is loading when start 2
    // arrives, start 2 returns early and relies on this call; passing 1 would leave it at starting
    // for good.
    continueStart(startGeneration_);
}

void MCPController::continueStart(std::uint64_t generation) {
    if (generation != startGeneration_ || status.get() != Status::starting() || !services_.enabled()) return;
    listen(startPort_);
}

void MCPController::listen(std::uint16_t port) {
    cancelListener();
    // Raised before listening, so the callbacks below carry the new number and reports from the
    // previous listener no longer match.
    std::uint64_t generation = ++listenerGeneration_;
    MCPEndpoint endpoint{server(), token.get(), port};
    std::weak_ptr<LoopbackListener> weakLoopback = loopback_;
    Workers& workers = services_.workers;
    // Sessions copy this endpoint, so a later token or port reaches clients only through another
    // listen.
    auto makeSession = [endpoint, weakLoopback, &workers, budget = requestBudget_](LoopbackListener::ConnectionID id) {
        return std::make_unique<MCPConnection>(id, weakLoopback, endpoint, workers, budget);
    };
    MainLoop& loop = services_.loop;
    // Called off the main thread, so the report is posted; listener_ is set below before the main
    // loop handles it.
    auto onState = [weak = weak_from_this(), &loop, generation, port](LoopbackListener::State state) {
        loop.post([weak, generation, port, state] {
            if (auto self = weak.lock()) self->listenerChanged(generation, port, state);
        });
    };
    LoopbackListener::Listening listening = loopback_->listen(port, makeSession, onState);
    // An immediate failure takes the same path as a later one, so both give the same messages. No
    // listener is recorded yet, so there is nothing to cancel.
    if (listening.id == 0) {
        listenerChanged(generation, port, {LoopbackListener::State::Kind::failed, listening.error});
        return;
    }
    listener_ = listening.id;
    listenerPort_ = port;
}

void MCPController::listenerChanged(std::uint64_t generation, std::uint16_t port, LoopbackListener::State state) {
    if (generation != listenerGeneration_) return;  // a listener since replaced or stopped
    if (state.kind == LoopbackListener::State::Kind::ready) {
        if (listener_) status.set(Status::running());
        return;
    }
    cancelListener();
    if (state.error == EADDRINUSE) {
        status.set(Status::failed("Port " + std::to_string(port) + " is already in use. Choose another port."));
    } else {
        status.set(Status::failed(std::strerror(state.error)));
    }
}

void MCPController::cancelListener() {
    if (listener_) loopback_->cancel(*listener_);
    listener_.reset();
    listenerPort_ = 0;
}

void MCPController::stop() {
    cancelListener();
    // Without this, a ready report already queued would still count as current. A start still
    // waiting is ended by the status instead, as continueStart() requires starting.
    ++listenerGeneration_;
    status.set(Status::off());
}

void MCPController::shutdown() {
    ClaudeExtension::removeMadeFolders();
    if (!loopback_) return;
    cancelListener();
    ++listenerGeneration_;
    loopback_->shutdown();
}

void MCPController::resetToken() {
    std::string fresh;
    try {
        fresh = makeToken(services_.random);
    } catch (const std::exception&) {
        return;  // the old token stays
    }
    // Set before the restart below, so start() finds a token and does not load the old one.
    token.set(fresh);
    tokenStore_->enqueue([store = tokenStore_, fresh] { store->write(fresh); });
    // A running listener still checks the old token and must be replaced. A start that is only
    // pending reads the new one when it listens.
    if (listener_) start();
}

std::string MCPController::makeToken(const RandomSource& random) {
    std::string text = base64Encode(random(32));
    std::string token;
    // 32 bytes encode to 44 Base64 characters, the last being one '=' of padding; dropping it
    // leaves 43. The two replaced characters have special meanings in URLs.
    for (char c : text) {
        if (c == '=') continue;
        token += c == '+' ? '-' : c == '/' ? '_' : c;
    }
    return token;
}

std::string MCPController::secureRandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // The call may deliver fewer bytes than asked, so each round continues after those already
        // filled. An interruption by a signal is retried, and other errors throw.
        ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("The system's random source failed: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

std::shared_ptr<MCPServer> MCPController::server() {
    // Made at the first listen and then kept, so restarts on another port or with a new token
    // reuse the same tool provider.
    if (server_) return server_;
    std::string version = TESSELWICK_VERSION;
    if (version.empty()) version = "1.0";
    MainLoop& loop = services_.loop;
    // The server is owned by the controller, so a strong reference here would form a cycle and
    // neither would be freed.
    auto onConnect = [weak = weak_from_this(), &loop](const MCPClient& client) {
        loop.post([weak, client] {
            if (auto self = weak.lock()) self->connected(client);
        });
    };
    server_ = std::make_shared<MCPServer>(services_.makeProvider(), kName, version, instructions(), onConnect);
    // No answer may pass what all connections may hold together.
    server_->limitReplies(RequestBudget::kDefaultLimit);
    return server_;
}

void MCPController::connected(const MCPClient& client) {
    std::string name = client.displayName();
    services_.log.write("mcp", "AI app connected: " + loggable(client.name) + " " + loggable(client.version.value_or("")));
    Date now = services_.loop.date();
    recentClients.modify([&](std::vector<RecentClient>& clients) {
        // Removing before inserting keeps one entry per display name, newest first: with A, B
        // listed, a connection from B gives B, A with B's date renewed.
        std::erase_if(clients, [&](const RecentClient& entry) { return entry.name == name; });
        clients.insert(clients.begin(), RecentClient{name, now});
    });
}

}  // namespace tesselwick
