#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "MCP/MCPToolProvider.h"

namespace tesselwick::testing {

// Knows "echo" (answers its arguments and the caller's name) and "fail" (an
// error result), and, unlisted, "fill" (a text of its "bytes" argument's
// length). Answers at once, or keeps the calls for the test to answer later,
// from any thread.
class FakeToolProvider : public MCPToolProvider {
public:
    struct Call {
        std::string name;
        JSONValue::Object arguments;
        MCPClient client;
        CallCompletion completion;
    };

    explicit FakeToolProvider(bool answerAtOnce = true) : answerAtOnce_(answerAtOnce) {}

    std::vector<MCPTool> toolList = {
        MCPTool{"echo", "Echo", "Answers its arguments.", JSONValue::object({{"type", "object"}}), true, false},
        MCPTool{"fail", "Fail", "Always fails.", JSONValue::object({{"type", "object"}}), false, false},
    };

    // Whether the list counts as fixed, and how often it was asked for.
    bool fixedTools = false;
    std::atomic<int> toolListings{0};

    void tools(ToolsCompletion completion) override {
        ++toolListings;
        completion(toolList);
    }
    bool toolsAreFixed() const override { return fixedTools; }

    void call(const std::string& name, const JSONValue::Object& arguments, const MCPClient& client,
              CallCompletion completion) override {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back({name, arguments, client, completion});
        }
        if (answerAtOnce_) completion(answer(name, arguments, client));
    }

    static std::optional<MCPToolResult> answer(const std::string& name, const JSONValue::Object& arguments,
                                               const MCPClient& client) {
        if (name == "echo") return MCPToolResult::fromJSON(JSONValue::object({{"arguments", arguments}, {"client", client.name}}));
        if (name == "fail") return MCPToolResult::error("Use list_groups to see them.");
        if (name == "fill") {
            auto bytes = arguments.find("bytes");
            return MCPToolResult{std::string(bytes == arguments.end() ? 0 : bytes->second.intValue().value_or(0), 'x')};
        }
        return std::nullopt;
    }

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // Answers the kept call at that index as an answer at once would have.
    void answerCall(std::size_t index) {
        Call call = calls().at(index);
        call.completion(answer(call.name, call.arguments, call.client));
    }

private:
    bool answerAtOnce_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

}  // namespace tesselwick::testing
