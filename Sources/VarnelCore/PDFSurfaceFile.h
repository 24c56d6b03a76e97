#pragma once

#include <filesystem>

#include "VarnelCore/CairoImages.h"
#include "VarnelCore/Model/Leftover.h"

namespace varnel {

// A cairo PDF surface written to a temporary file beside the output and
// renamed onto it once finished, so a failed or cancelled job leaves nothing.
class PDFSurfaceFile {
public:
    // Throws `failure` when cairo cannot start the document.
    PDFSurfaceFile(const std::filesystem::path& output, double width, double height, const char* failure);

    cairo_surface_t* surface() const { return surface_.get(); }
    cairo_t* context() const { return context_.get(); }
    // Throws "The PDF could not be saved." when cairo reports an error.
    void finish();

private:
    std::filesystem::path output_;
    std::filesystem::path temporary_;
    Leftover leftover_;
    cairoimages::Surface surface_;
    cairoimages::Context context_;
};

}  // namespace varnel
