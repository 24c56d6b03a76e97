/*
 * Opens the poppler document on the first page request and hands out page references that the
 * caller must release.
 */
#include "VarnelCore/PDFPageSource.h"

#include "VarnelCore/Model/VarnelError.h"

namespace varnel {

PDFPage::Source::~Source() {
    if (document_) g_object_unref(document_);
}

PopplerPage* PDFPage::Source::page(std::int64_t index) {
    // Held across the open, so two threads asking first cannot both create a document.
    std::lock_guard guard(lock_);
    if (!document_) {
        GError* error = nullptr;
        // A file URI needs an absolute path, and poppler opens by URI.
        gchar* uri = g_filename_to_uri(std::filesystem::absolute(path_).c_str(), nullptr, &error);
        if (uri) document_ = poppler_document_new_from_file(uri, nullptr, &error);
        g_free(uri);
        if (error) g_error_free(error);
        // document_ stays null after a failure, so a later call tries again.
        if (!document_) throw VarnelError(texts::kPDFNotOpened);
    }
    // The range is checked in 64 bits before the index is narrowed to int.
    PopplerPage* page = index >= 0 && index < poppler_document_get_n_pages(document_)
                            ? poppler_document_get_page(document_, static_cast<int>(index))
                            : nullptr;
    if (!page) throw VarnelError(texts::kPDFNotOpened);
    return page;
}

}  // namespace varnel
