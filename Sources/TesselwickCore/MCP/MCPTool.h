#pragma once

#include <string>

#include "Foundation/JSONValue.h"

namespace tesselwick {

// One tool as "tools/list" describes it.
struct MCPTool {
    std::string name;
    std::string title;
    std::string description;
    JSONValue inputSchema;  // a JSON Schema object
    bool readOnly = false;
    bool destructive = false;

    // The tool's entry in the "tools/list" result, with its annotations.
    JSONValue json() const;

    friend bool operator==(const MCPTool&, const MCPTool&) = default;
};

}  // namespace tesselwick
