#pragma once

#include <optional>

#include "MCP/MCPToolProvider.h"

namespace tesselwick {

// The answer to one "tools/call", given exactly once. A call whose work is
// dropped (its board closed, its task's owner gone) would otherwise leave the
// agent's connection open for ever: destroyed unanswered, the reply says the
// board was closed. Held in a shared_ptr by whatever continues the call.
class ToolReply {
public:
    explicit ToolReply(MCPToolProvider::CallCompletion completion) : completion_(std::move(completion)) {}
    ToolReply(const ToolReply&) = delete;
    ToolReply& operator=(const ToolReply&) = delete;
    ~ToolReply();

    // Later answers are ignored.
    void answer(std::optional<MCPToolResult> result);
    // The board went away while the call waited.
    void boardClosed();
    bool isAnswered() const { return !completion_; }

private:
    MCPToolProvider::CallCompletion completion_;
};

}  // namespace tesselwick
