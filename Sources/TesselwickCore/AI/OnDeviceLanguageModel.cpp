#include "AI/OnDeviceLanguageModel.h"

namespace tesselwick {

// No on-device language model exists on this system.
std::shared_ptr<const OnDeviceLanguageModel> OnDeviceLanguageModel::system() { return nullptr; }

}  // namespace tesselwick
