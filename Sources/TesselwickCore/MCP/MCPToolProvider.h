#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/JSONValue.h"
#include "MCP/MCPClient.h"
#include "MCP/MCPTool.h"
#include "MCP/MCPToolResult.h"

namespace tesselwick {

// What the MCP server asks of the tool side. Both operations answer through
// their completion, once, on any thread and at any later time (the app's tools
// run on the main loop); the server does not wait for them and keeps serving.
class MCPToolProvider {
public:
    using ToolsCompletion = std::function<void(std::vector<MCPTool>)>;
    // Nothing when no tool has that name.
    using CallCompletion = std::function<void(std::optional<MCPToolResult>)>;

    virtual ~MCPToolProvider() = default;

    // Every tool, in the order "tools/list" shows them.
    virtual void tools(ToolsCompletion completion) = 0;
    // True when tools() always gives the same list: the server then asks
    // once and keeps the encoded answer.
    virtual bool toolsAreFixed() const { return false; }
    virtual void call(const std::string& name, const JSONValue::Object& arguments, const MCPClient& client,
                      CallCompletion completion) = 0;
};

}  // namespace tesselwick
