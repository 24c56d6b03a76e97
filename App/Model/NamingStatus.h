#pragma once

#include <string>

#include "AI/OnDeviceNamer.h"

namespace tesselwick {

class AppSettings;

// The line under the AI pane's naming choice: what names groups now, given
// the choice, the cloud setup and the on-device model's state.
std::string namingStatus(const AppSettings& settings, const OnDeviceNamer::Status& onDevice);

}  // namespace tesselwick
