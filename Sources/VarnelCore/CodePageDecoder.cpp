/*
 * Decodes text through one iconv converter that is swapped when the code page changes and starts
 * as 1252. Output is appended to the caller's string, and input that does not convert costs one
 * replacement character per byte skipped.
 */
#include "VarnelCore/CodePageDecoder.h"

#include <cerrno>

namespace varnel {
namespace {

const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
constexpr const char* kReplacement = "\xEF\xBF\xBD";

std::string iconvName(long number) {
    switch (number) {
    case 10000: return "MACINTOSH";
    case 65001: return "UTF-8";
    default: return "CP" + std::to_string(number);
    }
}

}  // namespace

CodePageDecoder::CodePageDecoder() { setCodePage(1252); }

CodePageDecoder::~CodePageDecoder() {
    if (converter_ != kNone) iconv_close(converter_);
}

// The new converter is opened before the old one is closed, so an unknown number changes nothing.
void CodePageDecoder::setCodePage(long number) {
    iconv_t next = iconv_open("UTF-8", iconvName(number).c_str());
    if (next == kNone) return;
    if (converter_ != kNone) iconv_close(converter_);
    converter_ = next;
}

void CodePageDecoder::decode(std::string_view bytes, std::string& out) {
    // Without a converter only ASCII passes; each other byte becomes U+FFFD.
    if (converter_ == kNone) {
        for (char byte : bytes) {
            if (static_cast<unsigned char>(byte) < 0x80) out += byte;
            else out += kReplacement;
        }
        return;
    }
    // Clears shift state from the previous call. Each call stands alone, so a multi-byte character
    // must not be split between two.
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* target = buffer;
        std::size_t targetLeft = sizeof buffer;
        std::size_t result = iconv(converter_, &in, &inLeft, &target, &targetLeft);
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        // E2BIG only means the buffer is full; the input pointer has moved on and the next round
        // continues there.
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // An invalid or cut-off sequence: one replacement character for its first byte.
        out += kReplacement;
        // As UTF-8, the bytes 'A', 0xFF, 'B' give "A", stop at 0xFF, add U+FFFD and resume at 'B'.
        ++in;
        --inLeft;
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    }
}

}  // namespace varnel
