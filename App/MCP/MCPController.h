#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.h"
#include "MCP/MCPServer.h"
#include "MCP/MCPToolProvider.h"
#include "Model/SystemLog.h"
#include "Model/Workspace.h"
#include "Platform/LoopbackListener.h"
#include "Platform/SecretStore.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Published.h"
#include "Runtime/Workers.h"

namespace tesselwick {

class AppModel;
class AppSettings;
class MCPTokenStore;
class RequestBudget;
enum class AIApp;
class ToolWindow;

// The app's local MCP service: one loopback listener at the port from the
// settings, the bearer token (kept by MCPTokenStore), the one MCP server and
// the AI apps that connected. Main thread only; the listener's I/O thread and
// the workers report back through the main loop, holding it weakly.
class MCPController : public std::enable_shared_from_this<MCPController> {
public:
    struct Status {
        enum class Kind { failed, off, starting, running };
        Kind kind = Kind::off;
        std::string message;  // for failed

        static Status failed(std::string message) { return {Kind::failed, std::move(message)}; }
        static Status off() { return {Kind::off, {}}; }
        static Status starting() { return {Kind::starting, {}}; }
        static Status running() { return {Kind::running, {}}; }
        friend bool operator==(const Status&, const Status&) = default;
    };

    struct RecentClient {
        std::string name;
        Date date;
        friend bool operator==(const RecentClient&, const RecentClient&) = default;
    };

    // Fills `count` bytes from a secure source; throws std::runtime_error with
    // a text for the user when the source fails.
    using RandomSource = std::function<std::string(std::size_t count)>;

    struct Services {
        MainLoop& loop;
        Workers& workers;
        std::shared_ptr<SecretStore> secrets;  // service: the app's identifier
        std::filesystem::path dataFolder;      // where the token file goes while the store is down
        SystemLog& log;
        std::function<std::int64_t()> port;    // the mcpPort setting
        std::function<bool()> enabled;         // the mcpEnabled setting
        std::function<std::shared_ptr<MCPToolProvider>()> makeProvider;
        RandomSource random = secureRandomBytes;  // the token's bytes; the system's source by default
        LoopbackListener::Options connections = {};  // deadlines and the connection limit
        // For the AI apps' setup: links and the extension package are opened here.
        std::shared_ptr<Workspace> workspace = {};
        // The app's icon as 512 × 512 PNG bytes, or nothing.
        std::function<std::string()> iconPNG = {};
        // The stdio bridge; empty: beside the running program.
        std::filesystem::path bridge = {};
    };

    static constexpr const char* kName = "Tesselwick";
    static const std::string& instructions();

    static std::shared_ptr<MCPController> make(Services services);
    ~MCPController();

    // The app's one controller, once installed at launch.
    static std::shared_ptr<MCPController> shared();
    static void installShared(std::shared_ptr<MCPController> controller);
    // Makes and installs the app's controller: the port and switch from the
    // settings, the token in the keyring (or the data folder's file).
    // The workspace and the icon serve the AI apps' install actions.
    static std::shared_ptr<MCPController> installShared(
        AppSettings& settings, MainLoop& loop, Workers& workers, SystemLog& log,
        std::function<std::shared_ptr<MCPToolProvider>()> makeProvider,
        std::shared_ptr<Workspace> workspace = nullptr, std::function<std::string()> iconPNG = {});
    // The same, serving the board tools over the app's model (which must
    // outlive the service) on its main loop; conversions are asked on `window`.
    static std::shared_ptr<MCPController> installShared(AppSettings& settings, AppModel& model,
                                                        std::shared_ptr<MainLoop> loop, Workers& workers,
                                                        SystemLog& log, std::shared_ptr<Workspace> workspace = nullptr,
                                                        std::function<std::string()> iconPNG = {},
                                                        std::shared_ptr<ToolWindow> window = nullptr);
    // At the end of launch and whenever the switch changes: start when the
    // service is on, else stop. The settings' effects port calls these.
    void applyEnabledSetting();

    Published<Status> status{Status::off()};
    Published<std::string> token;
    Published<std::vector<RecentClient>> recentClients;

    void start();
    void stop();
    void resetToken();
    // At quit: stops, then ends the I/O thread and every connection.
    void shutdown();

    std::string url() const;

    // The setup text for one AI app; empty while there is no token yet.
    std::string snippet(AIApp app) const;
    // Installs or opens the setup in the AI app; nothing while there is no
    // token yet. Throws ClaudeExtension::Failure (or the system's error) for
    // the user.
    void install(AIApp app);
    // The port the current listener serves; 0 without one.
    std::uint16_t listeningPort() const { return listenerPort_; }

    // 32 secure random bytes as 43 characters of unpadded base64url.
    static std::string makeToken(const RandomSource& random);
    static std::string secureRandomBytes(std::size_t count);

private:
    explicit MCPController(Services services);

    void continueStart(std::uint64_t startGeneration);
    void loadToken(std::uint64_t startGeneration);
    void tokenLoaded(std::uint64_t startGeneration, std::optional<std::string> token, std::string error);
    void listen(std::uint16_t port);
    void listenerChanged(std::uint64_t generation, std::uint16_t port, LoopbackListener::State state);
    void connected(const MCPClient& client);
    std::shared_ptr<MCPServer> server();
    std::filesystem::path bridgePath() const;
    void cancelListener();

    Services services_;
    std::shared_ptr<LoopbackListener> loopback_;  // the I/O thread, for the app's life
    std::shared_ptr<RequestBudget> requestBudget_;  // shared by every connection of every listener
    std::shared_ptr<MCPTokenStore> tokenStore_;
    std::shared_ptr<MCPServer> server_;
    std::optional<LoopbackListener::ListenerID> listener_;
    std::uint16_t listenerPort_ = 0;
    std::uint64_t listenerGeneration_ = 0;  // the current listener's; state changes of others are stale
    std::uint64_t startGeneration_ = 0;     // the latest start's
    std::uint16_t startPort_ = 0;
    bool loading_ = false;                  // one token load at a time
};

}  // namespace tesselwick
