/*
 * Turns RTF into plain UTF-8 text in one pass. ByteReader supplies bytes, and Reader sends them to
 * group, control word or text handling. Text bytes collect in pending_ until flush() decodes them
 * with the current code page into out_. Whatever writes to out_ directly, or changes the code
 * page, must call flush() first, or the text would come out in the wrong order or the wrong
 * character set. Group state is saved at "{" and restored at "}".
 */
#include "VarnelCore/RTFText.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VarnelCore/CodePageDecoder.h"
#include "VarnelCore/FileErrors.h"
#include "VarnelCore/FileRules.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/Model/VarnelText.h"

namespace varnel {
namespace {

constexpr int kEnd = -1;

// Reads a file in blocks, one byte at a time, with one byte of push-back.
class ByteReader {
public:
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
    explicit ByteReader(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
        if (fd_ < 0) throwFileError(errno, path);
    }
    ~ByteReader() { ::close(fd_); }
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    int next() {
        if (position_ == length_ && !fill()) return kEnd;
        // The cast keeps byte 0xFF at 255; as a signed char it would equal kEnd.
        return static_cast<unsigned char>(buffer_[position_++]);
    }
    // Steps back over bytes read from the current block.
    void unread(std::size_t count = 1) { position_ -= std::min(count, position_); }
    void skip(long long count) {
        while (count > 0 && next() != kEnd) --count;
    }

private:
    bool fill() {
        ssize_t count;
        // A read interrupted by a signal is repeated and not taken as a failure.
        do {
            count = ::read(fd_, buffer_.data(), buffer_.size());
        } while (count < 0 && errno == EINTR);
        if (count < 0) throwFileError(errno, "");
        position_ = 0;
        length_ = static_cast<std::size_t>(count);
        return count > 0;
    }

    int fd_;
    std::array<char, 65536> buffer_{};
    std::size_t position_ = 0;
    std::size_t length_ = 0;
};

// Groups whose contents are never text.
bool isSkippedDestination(std::string_view word) {
    static constexpr std::array<std::string_view, 34> kSkipped = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "fldinst", "xmlnstbl", "listtable", "listoverridetable",
        "revtbl", "rsidtbl", "generator", "themedata", "colorschememapping", "latentstyles", "datastore",
        "filetbl", "pgdsctbl", "mmathPr", "nonshppict", "shpinst", "userprops", "docvar", "private", "objdata",
    };
    return std::find(kSkipped.begin(), kSkipped.end(), word) != kSkipped.end();
}

// The keys are views of string literals, which live as long as the program, so the static map can
// hold them.
const std::unordered_map<std::string_view, std::string_view>& wordTexts() {
    static const std::unordered_map<std::string_view, std::string_view> texts = {
        {"par", "\n"},           {"line", "\n"},          {"sect", "\n"},          {"page", "\n"},
        {"row", "\n"},           {"tab", "\t"},           {"cell", "\t"},          {"emdash", "\u2014"},
        {"endash", "\u2013"},    {"lquote", "\u2018"},    {"rquote", "\u2019"},    {"ldblquote", "\u201C"},
        {"rdblquote", "\u201D"}, {"bullet", "\u2022"},    {"emspace", "\u2003"},   {"enspace", "\u2002"},
        {"qmspace", "\u2005"},   {"zwj", "\u200D"},       {"zwnj", "\u200C"},      {"ltrmark", "\u200E"},
        {"rtlmark", "\u200F"},
    };
    return texts;
}

// "ansi" has no line of its own and takes the 1252 default.
long codePageOfCharset(std::string_view word) {
    if (word == "mac") return 10000;
    if (word == "pc") return 437;
    if (word == "pca") return 850;
    return 1252;
}

class Reader {
public:
    explicit Reader(const std::filesystem::path& path) : bytes_(path) {}

    // Ends at the close of the outermost group or at the end of the file, whichever comes first.
    // Bare line breaks in the source are dropped, since RTF marks its breaks with control words.
    // The result is moved out, so a Reader serves for one run.
    std::string run() {
        expectHeader();
        while (true) {
            int c = bytes_.next();
            if (c == kEnd) break;
            if (c == '{') openGroup();
            else if (c == '}') {
                if (!closeGroup()) break;
            } else if (c == '\\') controlSequence();
            else if (c != '\r' && c != '\n') textByte(static_cast<char>(c));
        }
        flush();
        return std::move(out_);
    }

private:
    struct Group {
        bool skipped = false;
        long unicodeSkip = 1;
    };

    void expectHeader() {
        for (char expected : std::string_view("{\\rtf")) {
            if (bytes_.next() != static_cast<unsigned char>(expected)) throw VarnelError(texts::kRTFUnreadable);
        }
        bytes_.unread(5);  // the outermost group opens like any other
    }

    void openGroup() {
        flush();
        groups_.push_back(group_);
        fallbackLeft_ = 0;
    }
    // False once the outermost group has closed.
    bool closeGroup() {
        flush();
        fallbackLeft_ = 0;
        if (groups_.empty()) return false;
        group_ = groups_.back();
        groups_.pop_back();
        return !groups_.empty();
    }

    void controlSequence() {
        int c = bytes_.next();
        if (c == kEnd) return;
        if (std::isalpha(c)) {
            bytes_.unread();
            controlWord();
        } else if (c == '\'') {
            hexByte();
        } else if (c == '*') {
            // Marks the whole group as ignorable, whichever destination word follows.
            group_.skipped = true;
        } else if (c == '{' || c == '}' || c == '\\') {
            textByte(static_cast<char>(c));
        } else if (c == '~') {
            symbol("\u00A0");
        } else if (c == '_') {
            symbol("\u2011");
        } else if (c == '\n' || c == '\r') {
            // An escaped line break counts as a paragraph. With "\r\n" the "\r" gives the break
            // and run() drops the "\n".
            symbol("\n");
        }
    }

    void controlWord() {
        std::string word;
        int c = bytes_.next();
        while (c != kEnd && std::isalpha(c) && word.size() < 32) {
            word += static_cast<char>(c);
            c = bytes_.next();
        }
        bool hasParameter = false;
        bool negative = c == '-';
        if (negative) c = bytes_.next();
        long long parameter = 0;
        for (int digits = 0; c != kEnd && std::isdigit(c) && digits < 10; ++digits) {
            hasParameter = true;
            parameter = parameter * 10 + (c - '0');
            c = bytes_.next();
        }
        if (negative) parameter = -parameter;
        if (c != ' ' && c != kEnd) bytes_.unread();
        apply(word, hasParameter, parameter);
    }

    void apply(std::string_view word, bool hasParameter, long long parameter) {
        // Handled before anything else and in skipped groups too, because raw data may hold braces
        // or backslashes that would upset the group count.
        if (word == "bin") {
            if (hasParameter && parameter > 0) bytes_.skip(parameter);
            return;
        }
        if (isSkippedDestination(word)) {
            group_.skipped = true;
            return;
        }
        if (word == "uc") {
            group_.unicodeSkip = std::clamp<long long>(parameter, 0, 16);
        } else if (word == "u") {
            unicode(parameter);
        } else if (word == "ansicpg") {
            // Bytes already pending were written under the previous code page and must be decoded
            // with it.
            flush();
            decoder_.setCodePage(static_cast<long>(parameter));
        } else if (word == "ansi" || word == "mac" || word == "pc" || word == "pca") {
            flush();
            decoder_.setCodePage(codePageOfCharset(word));
        } else if (auto text = wordTexts().find(word); text != wordTexts().end()) {
            symbol(text->second);
        } else if (fallbackLeft_ > 0) {
            --fallbackLeft_;  // a control word stands for one fallback character
        }
    }

    // Two hex digits make one code page byte, so \'e9 becomes 0xE9. A character that is not a hex
    // digit is pushed back and the incomplete byte is dropped.
    void hexByte() {
        int value = 0;
        for (int i = 0; i < 2; ++i) {
            int c = bytes_.next();
            if (c == kEnd || !std::isxdigit(c)) {
                if (c != kEnd) bytes_.unread();
                return;
            }
            value = value * 16 + (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
        }
        textByte(static_cast<char>(value));
    }

    void unicode(long long parameter) {
        char32_t unit = static_cast<char32_t>(parameter < 0 ? parameter + 65536 : parameter) & 0xFFFF;
        fallbackLeft_ = 0;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate_) {
            character(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
            highSurrogate_ = 0;
        } else {
            // A low surrogate with no stored high one becomes the replacement character.
            character(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
        // The next unicodeSkip characters repeat this one for readers without Unicode support and
        // are dropped.
        fallbackLeft_ = group_.unicodeSkip;
    }

    void character(char32_t codePoint) {
        if (group_.skipped) return;
        flush();
        strings::appendUTF8(out_, codePoint);
        checkLimit();
    }

    void symbol(std::string_view text) {
        // The fallback is counted before the skipped test, so it runs down inside skipped groups
        // as well.
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            return;
        }
        if (group_.skipped) return;
        flush();
        out_ += text;
        checkLimit();
    }

    void textByte(char byte) {
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            return;
        }
        if (group_.skipped) return;
        pending_ += byte;
        // Decoding long runs in parts lets the size limit take effect during reading and bounds
        // pending_.
        if (pending_.size() >= 4096) flush();
    }

    void flush() {
        if (pending_.empty()) return;
        decoder_.decode(pending_, out_);
        pending_.clear();
        checkLimit();
    }

    void checkLimit() const {
        if (out_.size() > FileRules::kTextLimit) throw VarnelError(texts::kTextTooLarge);
    }

    ByteReader bytes_;
    CodePageDecoder decoder_;
    std::vector<Group> groups_;
    Group group_;
    long long fallbackLeft_ = 0;
    char32_t highSurrogate_ = 0;
    std::string pending_;
    std::string out_;
};

}  // namespace

std::string RTFText::read(const std::filesystem::path& url) { return Reader(url).run(); }

}  // namespace varnel
