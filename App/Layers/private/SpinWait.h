#pragma once

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tesselwick {

// A moment's wait in a loop polling another thread: the processor's pause where it has one.
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// A polling loop's wait at its `spins`th turn: short pauses, then the core given up,
// in case the thread polled for lost its own.
inline void spinOrYield(int spins) {
    if (spins < 4096)
        spinPause();
    else
        std::this_thread::yield();
}

}  // namespace tesselwick
