/*
 * Pairs a width and a height, compared exactly, without tolerance.
 */
#pragma once

namespace varnel {

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace varnel
