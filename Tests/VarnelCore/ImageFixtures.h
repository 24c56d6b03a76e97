#pragma once

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vips/vips8>

#include "VarnelCore/Image.h"

// Image and PDF fixtures drawn in the tests themselves.
namespace varnel::testing {

inline void startVips() {
    static bool started = [] {
        VIPS_INIT("varnel-tests");
        vips_cache_set_max(0);
        return true;
    }();
    (void)started;
}

using Colour = std::vector<double>;
inline const Colour kRed = {255, 0, 0};
inline const Colour kGreen = {0, 255, 0};
inline const Colour kBlue = {0, 0, 255};
inline const Colour kWhite = {255, 255, 255};

// A plain sRGB image of one colour (alpha as a fourth value).
inline vips::VImage solid(int width, int height, const Colour& colour) {
    startVips();
    return vips::VImage::black(width, height)
        .new_from_image(colour)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Colours side by side, left to right, in equal strips.
inline vips::VImage strips(int stripWidth, int height, const std::vector<Colour>& colours) {
    vips::VImage image = solid(stripWidth, height, colours.front());
    for (std::size_t i = 1; i < colours.size(); ++i) {
        image = image.join(solid(stripWidth, height, colours[i]), VIPS_DIRECTION_HORIZONTAL);
    }
    return image;
}

// Row y has grey value y × 255 ÷ (height − 1): the row a crop starts at shows.
inline vips::VImage verticalRamp(int width, int height) {
    startVips();
    vips::VImage ramp = vips::VImage::xyz(width, height)[1] * (255.0 / (height - 1));
    ramp = ramp.cast(VIPS_FORMAT_UCHAR);
    return ramp.bandjoin(ramp).bandjoin(ramp).copy(
        vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

inline vips::VImage loaded(const std::filesystem::path& path) {
    startVips();
    return vips::VImage::new_from_file(path.c_str()).copy_memory();
}

inline std::vector<double> pixel(const vips::VImage& image, int x, int y) { return image.getpoint(x, y); }
inline std::vector<double> pixel(const Image& image, int x, int y) {
    return vips::VImage(image.vipsImage(), vips::NOSTEAL).getpoint(x, y);
}

// Each band within `tolerance` of the expected value (lossy formats).
inline ::testing::AssertionResult near(const std::vector<double>& actual, const Colour& expected,
                                       double tolerance = 12) {
    bool same = actual.size() >= expected.size();
    for (std::size_t i = 0; same && i < expected.size(); ++i) same = std::abs(actual[i] - expected[i]) <= tolerance;
    if (same) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "pixel";
    for (double value : actual) failure << " " << value;
    return failure;
}

inline std::string loaderOf(const std::filesystem::path& path) {
    startVips();
    const char* name = vips_foreign_find_load(path.c_str());
    if (!name) {
        vips_error_clear();
        return "";
    }
    return vips_nickname_find(g_type_from_name(name));
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A JPEG whose frame header declares another size than its pixels hold.
inline void writeJPEGDeclaring(const std::filesystem::path& path, int width, int height) {
    void* buffer = nullptr;
    std::size_t length = 0;
    solid(16, 16, kRed).write_to_buffer(".jpg", &buffer, &length);
    std::string bytes(static_cast<const char*>(buffer), length);
    g_free(buffer);
    std::size_t frame = bytes.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    writeBytes(path, bytes);
}

inline void putLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A 24-bit BMP written by hand: rows bottom-up, BGR, padded to 4 bytes.
inline void writeBMP(const std::filesystem::path& path, int width, int height, const Colour& colour) {
    int rowBytes = (width * 3 + 3) / 4 * 4;
    std::string out = "BM";
    putLE(out, static_cast<std::uint32_t>(54 + rowBytes * height), 4);
    putLE(out, 0, 4);
    putLE(out, 54, 4);
    putLE(out, 40, 4);
    putLE(out, static_cast<std::uint32_t>(width), 4);
    putLE(out, static_cast<std::uint32_t>(height), 4);
    putLE(out, 1, 2);
    putLE(out, 24, 2);
    for (int i = 0; i < 6; ++i) putLE(out, 0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out += static_cast<char>(colour[2]);
            out += static_cast<char>(colour[1]);
            out += static_cast<char>(colour[0]);
        }
        out.append(static_cast<std::size_t>(rowBytes - width * 3), '\0');
    }
    writeBytes(path, out);
}

// A PDF drawn with cairo: one page per size (in points), each with its texts
// written from the top and an optional picture below them.
struct PageSpec {
    double width = 595;
    double height = 842;
    std::vector<std::string> lines;
};

inline void writePDF(const std::filesystem::path& path, const std::vector<PageSpec>& pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), pages.front().width, pages.front().height);
    cairo_t* cr = cairo_create(surface);
    for (const PageSpec& page : pages) {
        cairo_pdf_surface_set_size(surface, page.width, page.height);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 14);
        double y = 60;
        for (const std::string& line : page.lines) {
            cairo_move_to(cr, 40, y);
            cairo_show_text(cr, line.c_str());
            y += 24;
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

}  // namespace varnel::testing

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

namespace varnel::testing {

// A black-on-white QR code of `size` pixels with its quiet zone, in sRGB.
inline vips::VImage qrCode(const std::string& text, int size) {
    startVips();
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(4).setEncoding(ZXing::CharacterSet::UTF8);
    auto matrix = ZXing::ToMatrix<std::uint8_t>(writer.encode(text, size, size));
    vips::VImage grey(vips_image_new_from_memory_copy(matrix.data(), static_cast<std::size_t>(matrix.size()),
                                                      matrix.width(), matrix.height(), 1, VIPS_FORMAT_UCHAR));
    return grey.bandjoin(grey).bandjoin(grey).copy(
        vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// An image file with a fixture saved under `name` in `folder`, as libvips'
// saver for the name's extension writes it.
inline std::filesystem::path saved(const vips::VImage& image, const std::filesystem::path& path,
                                   vips::VOption* options = nullptr) {
    image.write_to_file(path.c_str(), options);
    return path;
}

}  // namespace varnel::testing
