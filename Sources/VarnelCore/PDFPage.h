#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/Size.h"

typedef struct _cairo cairo_t;

namespace varnel {

using tesselwick::Size;

// One page of an opened PDF file, read through poppler.
class PDFPage {
public:
    // The poppler document of one file, opened on first use and shared by its pages.
    class Source;

    PDFPage(std::shared_ptr<Source> source, std::int64_t index);

    // The page's text, or nothing when it has none.
    std::optional<std::string> text() const;
    // The visible page size in points, rotation applied.
    Size size() const;
    // Draws the page with its top-left corner at the origin, one unit a point.
    void draw(cairo_t* context) const;

private:
    std::shared_ptr<Source> source_;
    std::int64_t index_;
};

}  // namespace varnel
