#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/SecretStore.h"
#include "Runtime/Workers.h"

namespace tesselwick {

// Keeps the MCP bearer token: in the secret store under "mcp-token", or, while
// the store cannot be written, in the file "mcp-token" (mode 0600) in the data
// folder. The file exists only when the store was down at the last write, so
// it is the newer copy and is read first. Jobs run one after another, in the
// order they were asked for, on workers (never on the main thread).
class MCPTokenStore : public std::enable_shared_from_this<MCPTokenStore> {
public:
    static constexpr std::string_view kAccount = "mcp-token";
    static constexpr std::size_t kTokenLength = 43;

    MCPTokenStore(std::shared_ptr<SecretStore> secrets, std::filesystem::path dataFolder, Workers& workers);

    // Runs `job` after every job asked for before it.
    void enqueue(std::function<void()> job);

    // Blocking; on the strand only.
    std::optional<std::string> read();
    void write(const std::string& token);

    // 43 characters of unpadded base64url: the only form used, since the token
    // goes into headers, shell lines and JSON texts.
    static bool isWellFormed(std::string_view token);

    std::filesystem::path filePath() const { return dataFolder_ / std::string(kAccount); }

private:
    std::optional<std::string> readFile();
    void writeFile(const std::string& token);
    void runNext();

    std::shared_ptr<SecretStore> secrets_;
    std::filesystem::path dataFolder_;
    Workers& workers_;
    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;
};

}  // namespace tesselwick
