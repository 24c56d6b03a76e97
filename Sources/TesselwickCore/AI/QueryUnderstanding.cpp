/*
 * Turns a search query into a short list of cleaned terms, with the on-device model's help when it
 * can be used. expand() picks between the model's words and the query's own alone, and both paths
 * end in validate(), which cleans the candidates, drops duplicates and caps the list. Model words
 * stand in front of the query's own, so they win when two share a singular form and when the cap
 * is reached. Nothing is kept between calls except constant texts and sets built on first use.
 */
#include "AI/QueryUnderstanding.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "AI/SearchTerms.h"
#include "Foundation/Characters.h"
#include "Foundation/TextOrder.h"
#include "Map/Tokenizer.h"

namespace tesselwick::QueryUnderstanding {

namespace {

constexpr std::size_t kMinCharacters = 3;
constexpr std::size_t kMaxCharacters = 30;
constexpr std::size_t kMaxWordsPerTerm = 3;

// ICU's punctuation leaves out symbols, so "c++" keeps its plus signs while "(notes)" loses its
// brackets.
bool isTrimmed(UChar32 scalar) { return u_hasBinaryProperty(scalar, UCHAR_WHITE_SPACE) || u_ispunct(scalar); }

// Drops white space, newlines and punctuation scalars from both ends of valid UTF-8.
std::string_view trimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t start = 0;
    int32_t end = static_cast<int32_t>(text.size());
    while (start < end) {
        // U8_NEXT moves `next` past a whole scalar, so `start` only advances once that scalar is
        // known to be dropped and never lands inside one.
        int32_t next = start;
        UChar32 scalar;
        U8_NEXT(bytes, next, end, scalar);
        if (!isTrimmed(scalar)) break;
        start = next;
    }
    // When the first loop has consumed everything, `start` equals `end` and this loop does not
    // run, which leaves an empty view.
    while (end > start) {
        int32_t previous = end;
        UChar32 scalar;
        U8_PREV(bytes, start, previous, scalar);
        if (!isTrimmed(scalar)) break;
        end = previous;
    }
    // The result points into the caller's text, which has to outlive it.
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// "invoices" and "invoice" share the key "invoice"; "glass" and "bus" are their own.
std::string singularKey(const std::string& term) {
    const Characters characters(term);
    const std::size_t count = characters.count();
    // Only a final "s" goes: "boxes" gives "boxe", which serves for comparing but is not a word to
    // show, so validate() keeps the term and uses this only as a key.
    if (count >= 4 && characters[count - 1] == "s" && characters[count - 2] != "s") {
        return std::string(characters.prefix(count - 1));
    }
    return term;
}

std::size_t spaceSeparatedPieces(std::string_view text) {
    std::size_t pieces = 0;
    bool inPiece = false;
    for (char c : text) {
        // A piece is counted at its first byte that is not a space, so a run of spaces separates
        // only once. Only the ASCII space separates.
        if (c != ' ' && !inPiece) ++pieces;
        inPiece = c != ' ';
    }
    return pieces;
}

bool holdsLetter(std::string_view text) {
    bool found = false;
    forEachCharacter(text, [&](std::string_view character) { found = found || isLetter(character); });
    return found;
}

// The cleaned candidate, or empty when it is rejected.
std::string cleaned(std::string_view candidate) {
    // Repairing the UTF-8 comes first because trimmed() needs valid input; composing gives
    // equivalent spellings the same bytes before they are counted and compared.
    const std::string lower = canonicalComposition(lowercased(validUTF8(candidate)));
    const std::string term(trimmed(lower));
    // Measured after trimming, so "(ab)" counts 2 characters and is rejected.
    const std::size_t characters = characterCount(term);
    if (characters < kMinCharacters || characters > kMaxCharacters) return {};
    if (spaceSeparatedPieces(term) > kMaxWordsPerTerm || !holdsLetter(term)) return {};
    // Compares the whole term, so "tax files" stays although "files" alone would go.
    if (fillerWords().contains(term)) return {};
    return term;
}

std::vector<std::string> queryOwnWords(std::string_view query) {
    std::vector<std::string> words;
    for (std::string& word : Tokenizer::words(query, false, 2)) {
        if (!fillerWords().contains(word)) words.push_back(std::move(word));
    }
    return words;
}

// With no model terms, the query's words pass through the same cleaning and duplicate check as a
// model answer.
std::vector<std::string> ownWordsOnly(std::string_view query) { return validate({}, query); }

}  // namespace

const std::unordered_set<std::string>& fillerWords() {
    static const std::unordered_set<std::string> words{
        "a",     "an",    "and",  "are",       "as",    "at",     "be",    "by",    "do",    "for",   "from",
        "has",   "have",  "in",   "is",        "it",    "its",    "of",    "on",    "or",    "our",   "the",
        "this",  "that",  "those", "to",       "was",   "we",     "with",  "you",   "your",  "my",    "me",
        "mine",  "some",  "something", "stuff", "things", "thing", "any",  "all",   "about", "related",
        "year",  "last",  "files", "file",     "find",  "show",   "where", "what",  "which", "i",     "im",
    };
    return words;
}

const std::string& instructions() {
    static const std::string text =
        "You help search a person's own files. Given what they are looking for, list 6 to 8 concrete words that "
        "would likely appear in the names or contents of matching files: specific topics, things, document types, "
        "and file kinds (for example screenshot, invoice, recipe, receipt). Prefer single lowercase words. Do not "
        "repeat the request's own words.";
    return text;
}

bool shouldExpand(std::string_view query) { return splitAtWhiteSpace(query).size() > 2; }

std::vector<std::string> validate(const std::vector<std::string>& terms, std::string_view query) {
    // The cut comes before the cleaning, so a model term that is later rejected still uses up one
    // of the 8 places.
    std::vector<std::string> candidates(terms.begin(), terms.begin() + std::min(terms.size(), kMaxTerms));
    for (std::string& word : queryOwnWords(query)) candidates.push_back(std::move(word));

    std::unordered_set<std::string> takenKeys;
    std::vector<std::string> kept;
    for (const std::string& candidate : candidates) {
        std::string term = cleaned(candidate);
        // The empty check runs first, so a rejected candidate never takes a key. The insert fails
        // for a key already taken, so the first spelling wins: after "invoices", "invoice" is
        // skipped.
        if (term.empty() || !takenKeys.insert(singularKey(term)).second) continue;
        kept.push_back(std::move(term));
        if (kept.size() == kMaxValidTerms) break;
    }
    return kept;
}

std::unordered_set<std::string> ownTerms(std::string_view query) {
    std::unordered_set<std::string> terms;
    for (const std::string& term : ownWordsOnly(query)) {
        terms.insert(term);
        // Works on the final letter alone: "invoice" adds "invoices", "receipts" adds "receipt"
        // and "glass" adds "glas".
        terms.insert(endsWithCharacter(term, "s") ? std::string(Characters(term).prefix(characterCount(term) - 1))
                                                  : term + "s");
    }
    return terms;
}

std::vector<std::string> expand(std::string_view query, const OnDeviceLanguageModel* model) {
    if (model == nullptr || !model->availability().isAvailable()) return ownWordsOnly(query);
    try {
        const std::unique_ptr<OnDeviceLanguageModel::Session> session = model->session(instructions());
        // One or two words send no request, even when the model is ready.
        if (session == nullptr || !shouldExpand(query)) return ownWordsOnly(query);
        const JSONValue answer = session->respond(std::string(query), SearchTerms::schema(), true, 0.0);
        // Decoding sits inside the try, so a malformed answer also ends in the fallback.
        return validate(SearchTerms::fromJSON(answer).terms, query);
    } catch (...) {
        // Every failure of the model, cancellation included, leaves the query's own words.
        return ownWordsOnly(query);
    }
}

}  // namespace tesselwick::QueryUnderstanding
