#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

namespace tesselwick {

// The area-averaging reduction a smooth QImage::scaled makes of a premultiplied
// ARGB32 image to a size no larger on either side, pixel for pixel, computed
// for just the part of the result that is wanted: a tile's picture is cut from
// a small window of its scaled contents, and a scaled copy of the whole, with
// its allocation, cost more than the rest of the tile.
class SmoothReduction {
public:
    // `vectors` false keeps to plain arithmetic, as on machines without SSE4.1.
    explicit SmoothReduction(bool vectors = true) : vectors_(vectors) {}

    // False when this reduction is not the one QImage makes (a side grows, another format, …).
    bool prepare(const QImage& source, QSize size);
    // The window x0 ≤ x < x1, y0 ≤ y < y1 of the reduced image into `out`, rows
    // `stride` pixels apart. Each source row is summed across once for all the
    // rows it feeds.
    void window(int x0, int x1, int y0, int y1, std::uint32_t* out, qsizetype stride);
    // Row `y` alone.
    void row(int y, int x0, int x1, std::uint32_t* out) { window(x0, x1, y, y + 1, out, 0); }

private:
    // Source pixels feeding each reduced pixel along one side, weighted in
    // 2^14ths: `taps` for each, the shorter runs padded with weights of 0 on
    // their last pixel, so every run is as long and its loop is predicted.
    struct Axis {
        int taps = 0;
        std::vector<int> index;  // reduced pixel × taps
        std::vector<std::uint32_t> weights;
        bool make(int from, int to);
    };
    void windowFast(int x0, int x1, int y0, int y1, std::uint32_t* out, qsizetype stride);

    Axis columns_, rows_;
    std::vector<std::uint32_t> across_;  // four channels a pixel: source rows summed across, in 2^10ths
    bool vectors_;
    const uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
};

}  // namespace tesselwick
