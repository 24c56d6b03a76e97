/*
 * Turns a tool's fields into the JSON object a client reads, writing the title twice, at the top
 * level and among the annotations, and stating openWorldHint as false for every tool.
 */
#include "MCP/MCPTool.h"

namespace tesselwick {

JSONValue MCPTool::json() const {
    return JSONValue::object({
        {"name", name},
        {"title", title},
        {"description", description},
        {"inputSchema", inputSchema},
        {"annotations", JSONValue::object({
                            {"title", title},
                            {"readOnlyHint", readOnly},
                            {"destructiveHint", destructive},
                            {"openWorldHint", false},
                        })},
    });
}

}  // namespace tesselwick
