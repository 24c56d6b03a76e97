/*
 * Produces a random version 4 UUID as 36 characters of uppercase hex and dashes.
 */
#include "VarnelCore/UUIDText.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace varnel {

std::string freshUUIDText() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // May deliver fewer bytes than asked, so the loop continues from filled.
        ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(got);
    }
    // The high four bits become the version, 4: 0xAB turns into 0x4B.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    // The top two bits become 10, the standard variant: 0xFF turns into 0xBF.
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace varnel
