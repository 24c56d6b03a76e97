#include "MCP/MCPToolResult.h"

namespace tesselwick {

JSONValue MCPToolResult::json() const {
    return JSONValue::object({
        {"content", JSONValue::array({JSONValue::object({{"type", "text"}, {"text", text}})})},
        {"isError", isError},
    });
}

}  // namespace tesselwick
