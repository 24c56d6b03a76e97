/*
 * Keeps one process-wide switch, an atomic made at its first use and changed after that only
 * through setPlain.
 */
#include "Layers/private/PaintingMode.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tesselwick::PaintingMode {

namespace {

bool plainFromEnvironment() {
    const char* value = std::getenv("TESSELWICK_PLAIN_PAINTING");
    return value && std::strcmp(value, "1") == 0;
}

std::atomic<bool>& plainPainting() {
    // The environment is read once, on the first call, even when threads race to it.
    static std::atomic<bool> plain{plainFromEnvironment()};
    return plain;
}

}  // namespace

bool plain() { return plainPainting().load(std::memory_order_relaxed); }

void setPlain(bool plain) { plainPainting().store(plain); }

}  // namespace tesselwick::PaintingMode
