#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace varnel {

// Turns bytes of a Windows or Mac code page into UTF-8 through iconv; a byte
// that does not decode becomes U+FFFD.
class CodePageDecoder {
public:
    CodePageDecoder();
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    // An RTF code page number (1252, 932, 10000 for Mac Roman...); one iconv
    // does not know leaves the current one in place.
    void setCodePage(long number);
    void decode(std::string_view bytes, std::string& out);

private:
    iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace varnel
