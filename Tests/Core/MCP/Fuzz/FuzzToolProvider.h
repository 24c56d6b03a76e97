#pragma once

#include "MCP/MCPToolCatalog.h"
#include "MCP/MCPToolProvider.h"

namespace tesselwick {

// Lists the real catalog and answers "echo" at once with its arguments.
class FuzzToolProvider : public MCPToolProvider {
public:
    void tools(ToolsCompletion completion) override { completion(MCPToolCatalog::catalog()); }

    void call(const std::string& name, const JSONValue::Object& arguments, const MCPClient& client,
              CallCompletion completion) override {
        if (name != "echo") return completion(std::nullopt);
        completion(MCPToolResult::fromJSON(JSONValue::object({{"arguments", arguments}, {"client", client.displayName()}})));
    }
};

}  // namespace tesselwick
