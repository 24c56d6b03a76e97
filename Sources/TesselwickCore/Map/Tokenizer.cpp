/*
 * Cuts text into lowercase words by feeding its characters one at a time to a splitter, which
 * grows a view over the current word and closes it at a separator, a case step or a change between
 * letters and numbers. Closing a word lowercases it and applies the filters, so finish() has to
 * follow the last character or the final word is lost. The views point into the text being split,
 * while the returned words are strings of their own. File names take the same path once their
 * extension is cut off.
 */
#include "Map/Tokenizer.h"

#include <algorithm>

#include "Foundation/Characters.h"
#include "Foundation/TextOrder.h"

namespace tesselwick::Tokenizer {

namespace {

struct Kind {
    bool letter = false;
    bool number = false;
};

// Names are mostly ASCII: their characters are classified without a call into ICU.
Kind kindOf(std::string_view character) {
    if (character.size() == 1) {
        const char c = character[0];
        return {(c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'), c >= '0' && c <= '9'};
    }
    return {isLetter(character), isNumber(character)};
}

// Upper to lower is no step, so 'PDFFile' stays one word, 'pdffile'.
bool isCaseStep(std::string_view previous, std::string_view character) {
    if (previous.size() == 1 && character.size() == 1) {
        return previous[0] >= 'a' && previous[0] <= 'z' && character[0] >= 'A' && character[0] <= 'Z';
    }
    return isLowercase(previous) && isUppercase(character);
}

// Splits one text; keeps the word being built and the previous character, both
// views of the text, whose characters come in order and side by side.
class WordSplitter {
public:
    WordSplitter(bool dropStopwords, std::size_t minLength) : dropStopwords_(dropStopwords), minLength_(minLength) {
        words_.reserve(8);  // enough for most names
    }

    void take(std::string_view character) {
        const Kind kind = kindOf(character);
        if (!kind.letter && !kind.number) {
            finishWord();
        } else {
            // The old word is closed before this character is added, so the character opens the
            // next one: 'mp3' gives 'mp' and then '3', which is dropped for being all numbers.
            if (!word_.empty() && startsNewWord(character, kind)) finishWord();
            const char* start = word_.empty() ? character.data() : word_.data();
            word_ = std::string_view(start, static_cast<std::size_t>(character.data() + character.size() - start));
            // Lowercasing keeps letters letters and numbers numbers.
            wordAllNumbers_ = wordAllNumbers_ && kind.number;
        }
        previous_ = character;
        previousKind_ = kind;
    }

    // Call while the text is still alive.
    std::vector<std::string> finish() {
        finishWord();
        return std::move(words_);
    }

private:
    bool startsNewWord(std::string_view character, Kind kind) const {
        if (previous_.empty()) return false;
        if ((previousKind_.letter && kind.number) || (previousKind_.number && kind.letter)) return true;  // 'mp3'
        return isCaseStep(previous_, character);                                     // 'myReport'
    }

    void finishWord() {
        if (word_.empty()) return;
        std::string word = lowercased(word_);
        const bool allNumbers = wordAllNumbers_;
        // The state is reset before the filters can return, so a rejected word leaves nothing
        // behind for the next one.
        word_ = {};
        wordAllNumbers_ = true;
        if (allNumbers || isShorterThanMinimum(word)) return;
        if (dropStopwords_ && stopwords().contains(word)) return;
        words_.push_back(std::move(word));
    }

    // Counts characters only when bytes do not settle it.
    bool isShorterThanMinimum(const std::string& word) const {
        if (minLength_ <= 1) return false;  // words are never empty
        // A character takes at least one byte, so too few bytes means too few characters. With a
        // minimum of 2, 'é' gets past this line with its 2 bytes and is rejected below by its
        // count of 1.
        if (word.size() < minLength_) return true;
        return !isASCII(word) && characterCount(word) < minLength_;
    }

    bool dropStopwords_;
    std::size_t minLength_;
    std::string_view word_;
    // True while the word is empty, so that the first character alone decides the value.
    bool wordAllNumbers_ = true;
    std::string_view previous_;
    Kind previousKind_;
    std::vector<std::string> words_;
};

}  // namespace

const std::unordered_set<std::string>& stopwords() {
    // Built on the first call and shared from then on. Entries must be lowercase, because
    // finishWord() looks up the lowercased word.
    static const std::unordered_set<std::string> words{
        "a",     "an",    "and",      "are",      "as",   "at",   "be",   "by",         "copy", "de",
        "do",    "file",  "final",    "for",      "from", "has",  "have", "img",        "in",   "is",
        "it",    "its",   "new",      "of",       "on",   "or",   "our",  "screenshot", "that", "the",
        "this",  "to",    "untitled", "v",        "was",  "we",   "with", "you",        "your", "dsc",
        "pxl",   "image", "document", "doc",      "draft", "version", "am", "pm",
    };
    return words;
}

std::vector<std::string> words(std::string_view text, bool dropStopwords, std::size_t minLength) {
    WordSplitter splitter(dropStopwords, minLength);
    // ASCII text needs no validation, so here the views point straight into the caller's text.
    if (isASCII(text)) {
        forEachASCIICharacter(text, [&](std::string_view character) { splitter.take(character); });
        return splitter.finish();
    }
    const Characters characters(text);  // the valid text the splitter's views point into
    for (std::size_t i = 0; i < characters.count(); ++i) splitter.take(characters[i]);
    return splitter.finish();
}

std::vector<std::string> nameWords(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // A dot counts only after the last slash: 'v1.2/notes' has no extension, and 'a/report.pdf' is
    // split as 'a/report'. A name like '.profile' is cut to nothing and gives no words.
    const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    return words(hasExtension ? name.substr(0, dot) : name, true, 2);
}

}  // namespace tesselwick::Tokenizer
