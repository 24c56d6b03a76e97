#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Media/PixelImage.h"

namespace tesselwick::testing {

// Pixel words of PixelImage (0xAARRGGBB).
inline constexpr std::uint32_t kOpaqueRed = 0xffff0000;
inline constexpr std::uint32_t kOpaqueBlue = 0xff0000ff;
inline constexpr std::uint32_t kOpaqueWhite = 0xffffffff;
inline constexpr std::uint32_t kOpaqueBlack = 0xff000000;

// Whether two pixel words differ by at most `tolerance` in every channel
// (lossy codecs move colours a little).
bool near(std::uint32_t pixel, std::uint32_t expected, int tolerance = 40);

// A JPEG `width` × `height` as stored, left half red and right half blue, whose
// EXIF orientation is `orientation`.
void writeHalvesJPEG(const std::string& path, int width, int height, int orientation);
// A PNG of one RGBA colour.
void writeSolidPNG(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
// A two-page PDF of 200 × 100 points: page 1 blank but a black 20-point square
// at its top-left corner, page 2 all red.
void writeTwoPagePDF(const std::string& path);
// A two-second H.264 clip, 320 × 160 as stored, 25 frames a second, one key
// frame a second; red for the first second and green for the next on the left
// half, blue on the right half. Its display matrix turns it a quarter
// counterclockwise (what ffmpeg writes for its "rotate=90" tag, and how ffmpeg
// itself shows it), so upright it is 160 × 320 with blue on top.
void writeRotatedClip(const std::string& path);

// A zip archive of the given entries (name, data), written with libarchive.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);
// A PDF with one page per text, each drawn as real text.
void writeTextPDF(const std::string& path, const std::vector<std::string>& pages);

// Runs a program with arguments (no shell); true when it exits with 0.
bool run(const std::vector<std::string>& argv);

}  // namespace tesselwick::testing
