#pragma once

#include <optional>
#include <string>

namespace tesselwick {

// The AI app behind a session, as its "initialize" named it.
struct MCPClient {
    std::string name;
    std::optional<std::string> version;

    // No name and no version: a request outside any known session.
    static MCPClient unknown() { return {}; }

    // A friendly name: the known apps by family, else the name as sent, else "An AI app".
    std::string displayName() const;

    friend bool operator==(const MCPClient&, const MCPClient&) = default;
};

}  // namespace tesselwick
