#pragma once

#include <mutex>

#include "Model/SystemLog.h"

namespace tesselwick {

// The app's system log: one line per entry on standard error, "[category] line".
class StandardErrorLog final : public SystemLog {
public:
    void write(std::string_view category, std::string_view line) override;

private:
    std::mutex mutex_;
};

}  // namespace tesselwick
