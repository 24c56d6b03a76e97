#include "MCP/ToolReply.h"

#include "MCP/ToolTexts.h"

namespace tesselwick {

ToolReply::~ToolReply() {
    try {
        boardClosed();
    } catch (...) {
        // A destructor must not throw; the answer is lost either way.
    }
}

void ToolReply::answer(std::optional<MCPToolResult> result) {
    if (!completion_) return;
    auto completion = std::move(completion_);
    completion_ = nullptr;
    completion(std::move(result));
}

void ToolReply::boardClosed() { answer(MCPToolResult::error(std::string(ToolTexts::boardClosed))); }

}  // namespace tesselwick
