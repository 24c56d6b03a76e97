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

bool isAllNumbers(std::string_view word) {
    bool allNumbers = true;
    forEachCharacter(word, [&](std::string_view character) { allNumbers = allNumbers && isNumber(character); });
    return allNumbers;
}

// Splits one text; keeps the word being built and the previous character.
class WordSplitter {
public:
    WordSplitter(bool dropStopwords, std::size_t minLength) : dropStopwords_(dropStopwords), minLength_(minLength) {}

    void take(std::string_view character) {
        const Kind kind{isLetter(character), isNumber(character)};
        if (!kind.letter && !kind.number) {
            finishWord();
        } else {
            if (!word_.empty() && startsNewWord(character, kind)) finishWord();
            word_ += character;
        }
        previous_ = character;
        previousKind_ = kind;
    }

    std::vector<std::string> finish() {
        finishWord();
        return std::move(words_);
    }

private:
    bool startsNewWord(std::string_view character, Kind kind) const {
        if (previous_.empty()) return false;
        if ((previousKind_.letter && kind.number) || (previousKind_.number && kind.letter)) return true;  // 'mp3'
        return isLowercase(previous_) && isUppercase(character);                   // 'myReport'
    }

    void finishWord() {
        if (word_.empty()) return;
        std::string word = lowercased(word_);
        word_.clear();
        if (characterCount(word) < minLength_ || isAllNumbers(word)) return;
        if (dropStopwords_ && stopwords().contains(word)) return;
        words_.push_back(std::move(word));
    }

    bool dropStopwords_;
    std::size_t minLength_;
    std::string word_;
    std::string_view previous_;
    Kind previousKind_;
    std::vector<std::string> words_;
};

}  // namespace

const std::unordered_set<std::string>& stopwords() {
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
    // The splitter keeps a view of the previous character, which stays valid for the whole walk.
    forEachCharacter(text, [&](std::string_view character) { splitter.take(character); });
    return splitter.finish();
}

std::vector<std::string> nameWords(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    return words(hasExtension ? name.substr(0, dot) : name, true, 2);
}

}  // namespace tesselwick::Tokenizer
