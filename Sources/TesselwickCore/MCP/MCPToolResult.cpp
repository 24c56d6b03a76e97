#include "MCP/MCPToolResult.h"

#include "Foundation/JSONText.h"

namespace tesselwick {

// Written as JSONValue writes the object: keys sorted, the text escaped. Every
// call's answer passes here, so no tree is built for it.
std::string MCPToolResult::encoded() const {
    static constexpr std::string_view kHead = R"({"content":[{"text":)";
    static constexpr std::string_view kTail = R"(,"type":"text"}],"isError":)";
    std::string out;
    out.reserve(kHead.size() + text.size() + 2 + kTail.size() + 6);
    out.append(kHead);
    JSONText::appendString(out, text);
    return out.append(kTail).append(isError ? "true}" : "false}");
}

}  // namespace tesselwick
