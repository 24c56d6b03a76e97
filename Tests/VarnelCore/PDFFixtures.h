/*
 * Writes small PDFs for tests and reads PDFs back through two libraries, qpdf for page count and
 * information keys, poppler for page text and size. Each function takes a path, opens the file
 * afresh and is done with it on return, so they share no state. A file qpdf cannot open ends in
 * its exception, while the poppler reader turns the same failure into an empty list.
 */
#pragma once

#define POINTERHOLDER_TRANSITION 4
#include <poppler.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <string>
#include <vector>

// Reading PDFs back in the tests: qpdf for structure, poppler for text.
namespace varnel::testing {

inline std::size_t qpdfPageCount(const std::filesystem::path& path) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    return QPDFPageDocumentHelper(pdf).getAllPages().size();
}

// The keys of the document information dictionary; empty when there is none.
inline std::vector<std::string> infoKeys(const std::filesystem::path& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    if (!info.isDictionary()) return {};
    auto keys = info.getKeys();
    return {keys.begin(), keys.end()};
}

struct PopplerPageInfo {
    std::string text;
    double width = 0;
    double height = 0;
};

inline std::vector<PopplerPageInfo> popplerPages(const std::filesystem::path& path) {
    // Poppler opens documents by URI, and g_filename_to_uri refuses relative paths, hence the
    // absolute().
    gchar* uri = g_filename_to_uri(std::filesystem::absolute(path).c_str(), nullptr, nullptr);
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, nullptr);
    g_free(uri);
    std::vector<PopplerPageInfo> pages;
    // No password was passed above, so a copy locked with a user password ends here too.
    if (!document) return pages;
    for (int i = 0; i < poppler_document_get_n_pages(document); ++i) {
        PopplerPage* page = poppler_document_get_page(document, i);
        PopplerPageInfo info;
        char* text = poppler_page_get_text(page);
        info.text = text ? text : "";
        g_free(text);
        poppler_page_get_size(page, &info.width, &info.height);
        g_object_unref(page);
        pages.push_back(info);
    }
    g_object_unref(document);
    return pages;
}

// The same document, locked with a user password.
inline void writeLockedCopy(const std::filesystem::path& source, const std::filesystem::path& output) {
    QPDF pdf;
    pdf.processFile(source.c_str());
    // QPDF loads objects from the source as it writes, so output must be a different path.
    QPDFWriter writer(pdf, output.c_str());
    writer.setR6EncryptionParameters("secret", "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
    writer.write();
}

inline void writeEmptyPDF(const std::filesystem::path& output) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFWriter writer(pdf, output.c_str());
    writer.write();
}

}  // namespace varnel::testing
