#pragma once

namespace tesselwick {

// The first-run guide's steps, in the order the guide offers them.
enum class GuideStep { addFolder, arrange, convert, shelf, search };

}  // namespace tesselwick
