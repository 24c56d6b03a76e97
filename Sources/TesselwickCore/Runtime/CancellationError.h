#pragma once

#include <stdexcept>

namespace tesselwick {

// Thrown by background work that stopped because its caller cancelled it.
class CancellationError : public std::runtime_error {
public:
    CancellationError() : std::runtime_error("cancelled") {}
};

}  // namespace tesselwick
