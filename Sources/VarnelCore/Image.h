#pragma once

#include <cstdint>

typedef struct _VipsImage VipsImage;

namespace varnel {

// A decoded bitmap: upright, 8 bits per band in sRGB, three bands or four with
// alpha (not premultiplied). Copies share the pixels, which never change.
class Image {
public:
    Image() = default;
    // Takes over one reference of a libvips image.
    explicit Image(VipsImage* adopted);
    Image(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image other) noexcept;
    ~Image();

    bool isEmpty() const { return image_ == nullptr; }
    std::int64_t width() const;
    std::int64_t height() const;
    int bands() const;
    bool hasAlpha() const { return bands() == 4; }
    // Borrowed; valid while this Image lives.
    VipsImage* vipsImage() const { return image_; }

private:
    VipsImage* image_ = nullptr;
};

}  // namespace varnel
