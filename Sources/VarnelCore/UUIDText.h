#pragma once

#include <string>

namespace varnel {

// A fresh random (version 4) UUID in its upper-case hyphenated text form.
std::string freshUUIDText();

}  // namespace varnel
