#pragma once

#include <vector>

#include "MCP/MCPTool.h"

namespace tesselwick {

// The seventeen board tools as "tools/list" shows them, in that order. The
// app's tool provider lists exactly these; outside agents read them as the
// contract, so names, texts, limits and defaults are fixed.
namespace MCPToolCatalog {

// Built once on first use and never changed.
const std::vector<MCPTool>& catalog();

}  // namespace MCPToolCatalog

}  // namespace tesselwick
