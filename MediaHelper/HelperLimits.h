#pragma once

namespace tesselwick {

// Fences the helper before it reads any file: it dies with its parent, writes
// no files and no core dumps, and its address space is bounded, so a decoder
// running wild ends this process and nothing else. False when it could not be
// fenced (the helper then refuses to serve).
bool applyHelperLimits();

}  // namespace tesselwick
