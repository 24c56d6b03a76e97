/*
 * Creates a cairo PDF under a temporary name and moves it to the output path in finish(). Drawing
 * has to be complete before finish(), which releases the context.
 */
#include "VarnelCore/PDFSurfaceFile.h"

#include <cairo-pdf.h>
#include <stdio.h>

#include <cerrno>

#include "VarnelCore/AtomicFile.h"
#include "VarnelCore/FileErrors.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {

PDFSurfaceFile::PDFSurfaceFile(const std::filesystem::path& output, double width, double height,
                               const char* failure)
    : output_(output),
      temporary_(temporarySibling(output)),
      leftover_(temporary_),
      surface_(cairo_pdf_surface_create(temporary_.c_str(), width, height)),
      context_(cairo_create(surface_.get())) {
    // One check covers both objects, since a context created on a failed surface carries that
    // error.
    if (cairo_status(context_.get()) != CAIRO_STATUS_SUCCESS) throw VarnelError(failure);
}

void PDFSurfaceFile::finish() {
    context_.reset();
    cairo_surface_finish(surface_.get());
    // Checked after finishing, because cairo writes the rest of the file there and may fail doing
    // so.
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) throw VarnelError(texts::kPDFNotSaved);
    if (::rename(temporary_.c_str(), output_.c_str()) != 0) throwFileError(errno, output_);
    // Reached after a successful rename, when the temporary name no longer exists.
    leftover_.keep();
}

}  // namespace varnel
