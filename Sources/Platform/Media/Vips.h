#pragma once

namespace tesselwick {

// Starts libvips once per process; safe from any thread.
void startVips();

}  // namespace tesselwick
