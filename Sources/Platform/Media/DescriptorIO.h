#pragma once

#include <cstddef>
#include <string_view>

namespace tesselwick::DescriptorIO {

// Reads exactly `length` bytes, retrying short reads; false at the end of
// input or on an error.
bool readFully(int fd, char* buffer, std::size_t length);
// Writes all of `bytes`, retrying short writes; false on an error. A socket
// whose peer is gone gives false rather than SIGPIPE.
bool writeFully(int fd, std::string_view bytes);

}  // namespace tesselwick::DescriptorIO
