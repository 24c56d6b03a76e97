#pragma once

#include <string>

#include "Foundation/JSONValue.h"

namespace tesselwick {

// One tool's answer. A failing tool is a normal result with isError set; its
// text tells the agent what to do.
struct MCPToolResult {
    std::string text;
    bool isError = false;

    // A successful result whose text is the value's JSON text.
    static MCPToolResult fromJSON(const JSONValue& value) { return {value.jsonString(), false}; }
    static MCPToolResult error(std::string message) { return {std::move(message), true}; }

    // The "tools/call" result as JSON text: one text content item and the error flag.
    std::string encoded() const;

    friend bool operator==(const MCPToolResult&, const MCPToolResult&) = default;
};

}  // namespace tesselwick
