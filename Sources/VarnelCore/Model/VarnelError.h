#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "VarnelCore/Model/VarnelTexts.h"

namespace varnel {

// A failure the user sees: what() is the complete sentence, unchanged.
class VarnelError : public std::runtime_error {
public:
    explicit VarnelError(const std::string& message) : std::runtime_error(message) {}
};

// A job stopped by its JobControl; callers tell it apart from VarnelError.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return texts::kCancelled; }
};

}  // namespace varnel
