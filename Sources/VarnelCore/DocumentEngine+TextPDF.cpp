/*
 * Lays out text with Pango and draws it into an A4 PDF through cairo. The text is cleaned and
 * split into paragraphs, and each paragraph gets its own layout. The layout's lines go one by one
 * to a page writer, which keeps the vertical position across paragraphs and opens pages as they
 * are needed. The writer closes its last page before the document is finished.
 */
#include <pango/pangocairo.h>

#include <memory>
#include <string_view>
#include <vector>

#include "VarnelCore/DocumentEngine.h"
#include "VarnelCore/PDFSurfaceFile.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/Model/VarnelText.h"

namespace varnel::DocumentEngine {
namespace {

// A4 with 48-point margins on every side.
constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;
constexpr double kMargin = 48;
// 595 less a 48-point margin on each side.
constexpr double kFrameWidth = 499;
// Measured from the top of the page: 48 + 746 = 794, which leaves 48 of the 842 points below.
constexpr double kFrameBottom = kMargin + 746;
constexpr const char* kFont = "DejaVu Sans 12";

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPointer = std::unique_ptr<T, GObjectRelease>;

// Layout iterators and font descriptions are not GObjects, so each needs its own free function.
struct IteratorRelease {
    void operator()(PangoLayoutIter* iterator) const { pango_layout_iter_free(iterator); }
};
struct FontRelease {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

// Pango takes valid UTF-8 without NUL characters; anything else becomes U+FFFD
// or is dropped.
std::string layoutText(const std::string& text) {
    if (text.empty()) return " ";  // so that the output has one page
    if (strings::isValidUTF8(text) && text.find('\0') == std::string::npos) return text;
    std::string clean;
    strings::forEachCodePoint(text, [&](char32_t c) {
        if (c != 0) strings::appendUTF8(clean, c);
    });
    return clean;
}

// Paragraphs end at line feeds, carriage returns (alone or before a line
// feed) and paragraph separators.
std::vector<std::string_view> paragraphs(std::string_view text) {
    // The views point into the caller's text, which must outlive them. There is at least one
    // entry, and a break at the end adds an empty one: "a\r\nb\n" gives "a", "b" and "".
    std::vector<std::string_view> result;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t breakLength = 0;
        // A carriage return and line feed count as one break of two bytes, or each such pair would
        // add an empty paragraph. U+2029 takes three bytes in UTF-8.
        if (text[i] == '\n') breakLength = 1;
        else if (text[i] == '\r') breakLength = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        else if (text.compare(i, 3, "\u2029") == 0) breakLength = 3;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        result.push_back(text.substr(start, i - start));
        i += breakLength;
        start = i;
    }
    result.push_back(text.substr(start));
    return result;
}

// Places lines top to bottom, starting a page whenever the next line does not fit.
class PageWriter {
public:
    PageWriter(cairo_t* context, JobControl& control) : context_(context), control_(control) {}

    void place(PangoLayoutIter* line) {
        PangoRectangle extents;
        pango_layout_iter_get_line_extents(line, nullptr, &extents);
        double height = static_cast<double>(extents.height) / PANGO_SCALE;
        // Subtracting the line's top from its baseline removes its position in the layout, as y_
        // alone decides where it goes on the page.
        double ascent = static_cast<double>(pango_layout_iter_get_baseline(line) - extents.y) / PANGO_SCALE;
        // With 14-point lines, 53 fit: the last ends at 48 + 53 × 14 = 790 and the next would end
        // at 804. A line too tall for an empty page starts no further page but reaches the throw
        // below.
        if (!pageOpen_ || (linesOnPage_ > 0 && y_ + height > kFrameBottom)) startPage();
        if (y_ + height > kFrameBottom) throw VarnelError(texts::kTextNotLaidOut);
        // Pango draws a line from its baseline, so the ascent is added to the line's top.
        cairo_move_to(context_, kMargin, y_ + ascent);
        pango_cairo_show_layout_line(context_, pango_layout_iter_get_line_readonly(line));
        y_ += height;
        ++linesOnPage_;
    }
    void finish() {
        if (pageOpen_) cairo_show_page(context_);
    }

private:
    void startPage() {
        if (pageOpen_) cairo_show_page(context_);
        // Cancellation is noticed once per page, not per line.
        control_.check();
        pageOpen_ = true;
        linesOnPage_ = 0;
        y_ = kMargin;
    }

    cairo_t* context_;
    JobControl& control_;
    bool pageOpen_ = false;
    int linesOnPage_ = 0;
    // Top of the next line, in points from the top of the page.
    double y_ = kMargin;
};

}  // namespace

void textPDF(const std::string& text, const std::filesystem::path& output, JobControl& control) {
    std::string content = layoutText(text);
    PDFSurfaceFile document(output, kPageWidth, kPageHeight, texts::kPDFWriterNotStarted);
    cairo_set_source_rgb(document.context(), 0, 0, 0);

    // Jobs run on their own threads, so each call has its own font map.
    GObjectPointer<PangoFontMap> fontMap(pango_cairo_font_map_new());
    GObjectPointer<PangoContext> pango(pango_font_map_create_context(fontMap.get()));
    // Pango's cairo default is 96 dpi; at 72 a font point equals a PDF point, so 12-point type
    // comes out at its true size.
    pango_cairo_context_set_resolution(pango.get(), 72);
    pango_cairo_update_context(document.context(), pango.get());
    std::unique_ptr<PangoFontDescription, FontRelease> font(pango_font_description_from_string(kFont));

    PageWriter pages(document.context(), control);
    for (std::string_view paragraph : paragraphs(content)) {
        GObjectPointer<PangoLayout> layout(pango_layout_new(pango.get()));
        pango_layout_set_font_description(layout.get(), font.get());
        pango_layout_set_width(layout.get(), static_cast<int>(kFrameWidth * PANGO_SCALE));
        // Breaks between words where possible, and inside a word wider than the line so that it
        // stays within the frame.
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        // The length is passed because a paragraph is a view with no NUL at its end.
        pango_layout_set_text(layout.get(), paragraph.data(), static_cast<int>(paragraph.size()));
        std::unique_ptr<PangoLayoutIter, IteratorRelease> line(pango_layout_get_iter(layout.get()));
        // An empty paragraph still has one line, and placing it keeps blank lines in the output.
        do {
            pages.place(line.get());
        } while (pango_layout_iter_next_line(line.get()));
    }
    pages.finish();
    document.finish();
}

}  // namespace varnel::DocumentEngine
