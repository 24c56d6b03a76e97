#include "Platform/TrigramNeedle.h"

#include <string.h>

#include <algorithm>
#include <set>

#include "Platform/TextRows.h"

namespace tesselwick {

namespace {

// What stands for NUL in the tokenized copy; a trigram holding it is never looked up.
constexpr char kNulStandIn = '\x01';
// A first look for this much of the needle rejects most candidates before the whole is compared.
constexpr std::size_t kAnchorBytes = 64;

bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Byte offsets where each character starts, visited in order.
template <typename Each>
void forEachCharacterStart(std::string_view text, Each each) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (startsCharacter(text[i])) each(i);
    }
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    forEachCharacterStart(text, [&](std::size_t) { ++count; });
    return count;
}

// Well-formed UTF-8 only: the tokenizer splits other bytes its own way.
bool isWellFormed(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (startsCharacter(text[i + k])) return false;
        }
        i += length;
    }
    return true;
}

std::string quoted(std::string_view trigram) {
    std::string text = "\"";
    for (char c : trigram) {
        if (c == '"') text += '"';
        text += c;
    }
    return text + "\"";
}

// Up to kMaxTrigrams distinct trigrams, taken at even steps over the whole of `needle`.
std::set<std::string_view> spreadTrigrams(std::string_view needle) {
    std::set<std::string_view> chosen;
    const std::size_t characters = characterCount(needle);
    if (characters < 3) return chosen;
    const std::size_t trigrams = characters - 2;
    const std::size_t step = (trigrams + TrigramNeedle::kMaxTrigrams - 1) / TrigramNeedle::kMaxTrigrams;
    std::size_t starts[3] = {0, 0, 0};  // the last three characters' starts, by count % 3
    std::size_t count = 0;
    // The trigram whose last character ends at `end`, the one starting at character count - 3.
    auto take = [&](std::size_t end) {
        if ((count - 3) % step != 0 || chosen.size() == TrigramNeedle::kMaxTrigrams) return;
        const std::size_t begin = starts[count % 3];
        const std::string_view trigram = needle.substr(begin, end - begin);
        if (trigram.find('\0') == std::string_view::npos) chosen.insert(trigram);
    };
    forEachCharacterStart(needle, [&](std::size_t start) {
        if (count >= 3) take(start);
        starts[count % 3] = start;
        ++count;
    });
    take(needle.size());
    return chosen;
}

}  // namespace

TrigramNeedle::TrigramNeedle(std::string_view needle) : needle_(needle) {
    if (!isWellFormed(needle)) return;
    std::string expression;
    // From the needle's start alone: the index names the rows such a window lies in.
    for (std::string_view trigram : spreadTrigrams(needle.substr(0, TextRows::windowEnd(needle)))) {
        if (!expression.empty()) expression += " AND ";
        expression += quoted(trigram);
    }
    if (!expression.empty()) expression_ = std::move(expression);
}

bool TrigramNeedle::isIn(std::string_view text) const {
    if (needle_.empty()) return true;
    if (needle_.size() > text.size()) return false;
    // glibc's memmem is linear, but prepares the whole needle on each call.
    if (needle_.size() > kAnchorBytes &&
        !::memmem(text.data(), text.size(), needle_.data(), kAnchorBytes))
        return false;
    return ::memmem(text.data(), text.size(), needle_.data(), needle_.size()) != nullptr;
}

std::string TrigramNeedle::indexable(std::string_view text) {
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), '\0', kNulStandIn);
    return copy;
}

}  // namespace tesselwick
