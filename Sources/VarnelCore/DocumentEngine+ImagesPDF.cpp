/*
 * Builds a PDF with one page per image by loading each image into a cairo surface and painting it
 * on a page resized to fit. A suitable JPEG also has its original bytes attached to the surface,
 * for cairo to embed in place of the pixels. Cancellation is checked before each image, and the
 * document is finished only after the last.
 */
#include <cairo-pdf.h>

#include <cstdlib>
#include <cstring>

#include "VarnelCore/CairoImages.h"
#include "VarnelCore/DocumentEngine.h"
#include "VarnelCore/FileContents.h"
#include "VarnelCore/ImageFile.h"
#include "VarnelCore/PDFSurfaceFile.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel::DocumentEngine {
namespace {

// Beyond this cairo cannot hold an image.
constexpr std::int64_t kLargestSide = 32'767;

// An upright RGB or grey JPEG goes into the PDF as it is, not re-encoded.
bool embedsAsStored(const ImageFile& file) {
    // An orientation above 1 calls for turning or mirroring, which the stored bytes would not
    // show. A four-band JPEG, such as CMYK, uses its decoded pixels.
    return file.loader == "jpegload" && file.orientation <= 1 && (file.bands == 1 || file.bands == 3);
}

void attachJPEG(cairo_surface_t* surface, const std::filesystem::path& path) {
    std::string bytes = readFileBytes(path);
    auto* data = static_cast<unsigned char*>(std::malloc(bytes.size()));
    if (!data) return;
    std::memcpy(data, bytes.data(), bytes.size());
    // On success cairo owns the bytes and releases them with std::free, hence malloc above. On
    // failure they still belong here, and the page falls back to the decoded pixels.
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, data, bytes.size(), std::free, data) !=
        CAIRO_STATUS_SUCCESS) {
        std::free(data);
    }
}

cairoimages::Surface pageImage(const std::filesystem::path& url) {
    ImageFile file = ImageFile::probe(url);
    vips::VImage image = file.load();
    if (image.width() > kLargestSide || image.height() > kLargestSide) {
        throw VarnelError(texts::kImageNotEmbeddable);
    }
    cairoimages::Surface surface = cairoimages::surface(image);
    if (!surface) throw VarnelError(texts::kImageNotEmbeddable);
    if (embedsAsStored(file)) attachJPEG(surface.get(), file.path);
    return surface;
}

}  // namespace

void imagesPDF(const std::vector<std::filesystem::path>& images, const std::filesystem::path& output,
               JobControl& control) {
    PDFSurfaceFile document(output, 1, 1, texts::kPDFNotSaved);
    cairo_t* context = document.context();
    for (const std::filesystem::path& url : images) {
        control.check();
        cairoimages::Surface image = pageImage(url);
        // Cairo needs the size before anything is drawn on the page; the document was opened with
        // a placeholder of 1 by 1.
        cairo_pdf_surface_set_size(document.surface(), cairo_image_surface_get_width(image.get()),
                                   cairo_image_surface_get_height(image.get()));
        cairo_set_source_surface(context, image.get(), 0, 0);
        cairo_paint(context);
        cairo_show_page(context);
    }
    document.finish();
}

}  // namespace varnel::DocumentEngine
