/*
 * Reads one page's text, size and drawing through poppler. Each call takes a new page reference
 * from the shared Source and releases it before returning. The first call may open the file, so
 * any of the three can throw the open failure.
 */
#include "VarnelCore/PDFPage.h"

#include <poppler.h>

#include "VarnelCore/PDFPageSource.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {

PDFPage::PDFPage(std::shared_ptr<Source> source, std::int64_t index) : source_(std::move(source)), index_(index) {}

std::optional<std::string> PDFPage::text() const {
    PopplerPage* page = source_->page(index_);
    char* text = poppler_page_get_text(page);
    g_object_unref(page);
    if (!text) return std::nullopt;
    std::string result(text);
    g_free(text);
    // An empty string counts as no text, the same as null.
    if (result.empty()) return std::nullopt;
    return result;
}

Size PDFPage::size() const {
    PopplerPage* page = source_->page(index_);
    Size size;
    poppler_page_get_size(page, &size.width, &size.height);
    g_object_unref(page);
    return size;
}

void PDFPage::draw(cairo_t* context) const {
    PopplerPage* page = source_->page(index_);
    poppler_page_render(page, context);
    g_object_unref(page);
}

}  // namespace varnel
