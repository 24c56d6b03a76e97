#pragma once

#include <cstddef>
#include <functional>

namespace tesselwick {

// A helper thread that draws a frame's held drawings while the frame is still
// being walked: putting tiles together and placing layers, and writing the
// pixels, then take their time side by side rather than one after the other.
// One stream at a time; a caller that finds the helper taken draws everything
// itself.
namespace BlitStream {

// Called with an entry's index and how many are published so far; false
// leaves that entry and the rest to the caller.
using Draw = std::function<bool(std::size_t index, std::size_t published)>;

// Starts a stream: the helper calls `draw` for entries 0, 1, … in order, each
// once published, until the stream ends. False when the helper is another's
// (or cannot run): nothing is drawn then. `draw` must outlive the stream.
bool begin(const Draw& draw);
// Entries below `count` may be drawn; it only grows within a stream.
void publish(std::size_t count);
// Ends the stream and returns how many entries the helper drew (the first
// ones); from then on it touches nothing of them. The caller draws the rest.
std::size_t end();
// For tests: entries the helper has drawn so far, and whether an end first
// waits for the helper to draw all that was published (so that it draws some).
long helperDrawn();
void setEndWaitsForHelper(bool wait);

}  // namespace BlitStream

}  // namespace tesselwick
