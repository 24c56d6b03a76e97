#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <vips/vips8>

namespace varnel {

// An image file whose loader is one of the image kinds' and whose declared size
// passed the size rule; nothing of its pixels has been read yet.
struct ImageFile {
    std::filesystem::path path;
    std::string loader;  // libvips' nickname, such as "jpegload"
    std::int64_t width = 0;   // as declared
    std::int64_t height = 0;
    int bands = 0;        // as stored, before the conversion to sRGB
    int orientation = 1;  // as stored; 1 is upright, 5 to 8 swap the sides

    bool quarterTurn() const { return orientation >= 5; }
    std::int64_t uprightWidth() const { return quarterTurn() ? height : width; }
    std::int64_t uprightHeight() const { return quarterTurn() ? width : height; }

    // Throws "cannot be decoded" for any other loader (PDF, PostScript and
    // ImageMagick's wider decoders) and the size message for a large header.
    static ImageFile probe(const std::filesystem::path& url);

    // The whole upright image, decoded into memory.
    vips::VImage load() const;
    // Reduced to exactly width × height, shrinking while decoding where the
    // format allows; the sizes are of the upright image.
    vips::VImage reduced(std::int64_t width, std::int64_t height) const;

private:
    // The loader's lazy image: its header, no pixels.
    vips::VImage header() const;
};

}  // namespace varnel
