#pragma once

#include <cstdint>

namespace tesselwick::PremultipliedPixel {

// Qt's rounded product of a premultiplied pixel and an alpha, as its blends take it.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// A premultiplied source pixel laid over what is there.
inline void sourceOver(std::uint32_t& d, std::uint32_t s) {
    const std::uint32_t alpha = s >> 24;
    if (alpha == 255)
        d = s;
    else if (s != 0)
        d = s + byteMul(d, 255 - alpha);
}

}  // namespace tesselwick::PremultipliedPixel
