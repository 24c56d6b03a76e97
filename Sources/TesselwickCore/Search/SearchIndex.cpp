#include "Search/SearchIndex.h"

#include <algorithm>
#include <optional>

#include "Foundation/Characters.h"
#include "Foundation/TextOrder.h"
#include "Map/Tokenizer.h"

namespace tesselwick {

namespace {

constexpr int kNameScore = 15;  // scores from here up hit by name

// Returns the text itself, moved rather than copied, when already composed.
std::string composed(std::string text) {
    if (!isCanonicallyComposed(text)) return canonicalComposition(text);
    return text;
}

std::string searchForm(std::string_view text) { return composed(lowercased(text)); }

// A path is mostly its folder and then the name: when that folder is ASCII, the
// name's search form is reused. Exact, since '/' neither composes with what
// follows it nor lets the final-sigma context reach across it.
std::string pathSearchForm(std::string_view path, std::string_view name, const std::string& nameForm) {
    const bool endsWithName = path.size() > name.size() && path.ends_with(name) &&
                              path[path.size() - name.size() - 1] == '/';
    if (!endsWithName) return searchForm(path);
    const std::string_view folder = path.substr(0, path.size() - name.size());
    if (!isASCII(folder)) return searchForm(path);
    std::string form = lowercased(folder);
    form += nameForm;
    return form;
}

// A query word with what scoring needs of it, worked out once per call.
struct Word {
    std::string text;
    std::size_t characters = 0;
    std::string singular;  // empty when the plural fallback does not apply

    explicit Word(std::string form) : text(std::move(form)) {
        const Characters split(text);
        characters = split.count();
        // "invoices" falls back to "invoice"; "glass" and "bus" do not.
        const bool plural = characters > 3 && split[characters - 1] == "s" && split[characters - 2] != "s";
        if (plural) singular = std::string(split.prefix(characters - 1));
    }
};

bool anyHasPrefix(const std::vector<std::string>& texts, std::string_view prefix) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return hasCharacterPrefix(text, prefix); });
}

bool anyHasPrefix(const ScoringTexts::List& texts, std::string_view prefix) {
    return texts.any([&](std::string_view text) { return hasCharacterPrefix(text, prefix); });
}

// The same rules over an entry's own strings and over the index's copy of them.
template <typename Texts>
int scoreOnce(const Texts& entry, std::string_view word, std::size_t characters) {
    if (entry.name == word) return 100;
    if (hasCharacterPrefix(entry.name, word)) return 60;
    if (anyHasPrefix(entry.nameWords, word)) return 40;
    if (containsCharacters(entry.name, word)) return 20;
    if (anyHasPrefix(entry.tags, word)) return 15;
    if (characters > 2 && containsCharacters(entry.content, word)) return 8;
    if (containsCharacters(entry.path, word)) return 5;
    return 0;
}

template <typename Texts>
int scoreWord(const Texts& entry, const Word& word) {
    const int full = scoreOnce(entry, word.text, word.characters);
    if (full > 0 || word.singular.empty()) return full;
    return scoreOnce(entry, word.singular, word.characters - 1);
}

// What a text must hold, byte for byte, for the word to hit it: the singular when
// the plural may fall back to it (a prefix of the word), else the word itself.
std::string_view needle(const Word& word) {
    if (word.singular.empty()) return word.text;
    // Never otherwise, as lowercasing leaves valid UTF-8; the empty needle keeps every entry.
    if (!word.text.starts_with(word.singular)) return {};
    return word.singular;
}

// Any word's needle finds a superset of the hits; the longest is the rarest.
std::string_view longestNeedle(const std::vector<Word>& words) {
    std::string_view longest;
    for (const Word& word : words) {
        const std::string_view candidate = needle(word);
        if (candidate.empty()) return {};
        if (candidate.size() > longest.size()) longest = candidate;
    }
    return longest;
}

// Every text a word can hit by any rule; the name and its words only when the
// path or the name does not already hold them.
void addTexts(EntryTexts& texts, const SearchIndex::Entry& entry) {
    texts.startEntry();
    texts.add(entry.path);
    if (!entry.path.ends_with(entry.name)) texts.add(entry.name);
    for (const std::string& word : entry.nameWords) {
        if (entry.name.find(word) == std::string::npos) texts.add(word);
    }
    for (const std::string& tag : entry.tags) texts.add(tag);
    texts.add(entry.content);
}

struct Ranked {
    std::size_t index;
    int total;
};

// Best total first, equal totals by name, equal names in index order: a strict
// total order, so a partial sort yields what a stable sort of all would.
bool ranksBefore(const Ranked& a, const Ranked& b, const ScoringTexts& texts) {
    if (a.total != b.total) return a.total > b.total;
    const int byName = texts[a.index].name.compare(texts[b.index].name);
    if (byName != 0) return byName < 0;
    return a.index < b.index;
}

std::string_view excerptOf(const UUID& id, const std::unordered_map<UUID, std::string>& contents) {
    const auto found = contents.find(id);
    return found == contents.end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace

SearchIndex::Entry::Entry(const FileRef& file, std::string_view excerpt)
    : id(file.id),
      info(file.info),
      name(searchForm(file.info.name)),
      path(pathSearchForm(file.info.path, file.info.name, name)),
      content(excerpt.empty() ? std::string() : searchForm(excerpt)) {
    // Split before lowercasing, so that case changes still separate words.
    nameWords = Tokenizer::words(file.info.name, false, 1);
    for (std::string& word : nameWords) word = composed(std::move(word));
    for (const std::string& tag : file.info.tags) tags.push_back(searchForm(tag));
}

int SearchIndex::Entry::score(std::string_view word) const { return scoreWord(*this, Word(searchForm(word))); }

SearchIndex::SearchIndex(const std::vector<FileRef>& files, const std::unordered_map<UUID, std::string>& contents) {
    entries_.reserve(files.size());
    texts_.reserve(files.size());
    scoring_.reserve(files.size());
    // Each entry's texts are copied while the entry is still in the cache.
    for (const FileRef& file : files) {
        const Entry& entry = entries_.emplace_back(file, excerptOf(file.id, contents));
        addTexts(texts_, entry);
        scoring_.add(entry.name, entry.nameWords, entry.path, entry.content, entry.tags);
    }
}

std::vector<UUID> SearchIndex::search(std::string_view query, const SearchFilter& filter, std::size_t limit,
                                      Date now, const Calendar& calendar) const {
    std::vector<Word> words;
    for (std::string& piece : splitAtWhiteSpace(lowercased(query))) words.emplace_back(canonicalComposition(piece));
    const std::optional<Date> cutoff = filter.cutoff(now, calendar);

    const std::vector<std::size_t> candidates = texts_.holding(longestNeedle(words));
    std::vector<Ranked> kept;
    kept.reserve(candidates.size());
    for (const std::size_t index : candidates) {
        if (!filter.passes(entries_[index].info, cutoff)) continue;
        const ScoringTexts::Texts entry = scoring_[index];
        int total = 0;
        bool everyWordHits = true;
        for (const Word& word : words) {
            const int wordScore = scoreWord(entry, word);
            if (wordScore == 0) {
                everyWordHits = false;
                break;
            }
            total += wordScore;
        }
        if (everyWordHits) kept.push_back({index, total});
    }
    // Names are valid composed UTF-8, so byte order is plain text order.
    const std::size_t count = std::min(limit, kept.size());
    std::partial_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count), kept.end(),
                      [&](const Ranked& a, const Ranked& b) { return ranksBefore(a, b, scoring_); });
    std::vector<UUID> ids;
    ids.reserve(count);
    for (std::size_t i = 0; i < count; ++i) ids.push_back(entries_[kept[i].index].id);
    return ids;
}

std::vector<SearchIndex::Match> SearchIndex::matches(std::string_view term, const SearchFilter& filter, Date now,
                                                     const Calendar& calendar) const {
    const Word word(searchForm(term));
    const std::optional<Date> cutoff = filter.cutoff(now, calendar);
    std::vector<Match> hits;
    for (const std::size_t index : texts_.holding(needle(word))) {
        const Entry& entry = entries_[index];
        if (!filter.passes(entry.info, cutoff)) continue;
        const int wordScore = scoreWord(scoring_[index], word);
        if (wordScore == 0) continue;
        hits.push_back({entry.id, wordScore >= kNameScore ? MatchStrength::name : MatchStrength::contents});
    }
    return hits;
}

std::unordered_set<UUID> SearchIndex::matching(const SearchFilter& filter, Date now, const Calendar& calendar) const {
    const std::optional<Date> cutoff = filter.cutoff(now, calendar);
    std::unordered_set<UUID> ids;
    for (const Entry& entry : entries_) {
        if (filter.passes(entry.info, cutoff)) ids.insert(entry.id);
    }
    return ids;
}

std::vector<std::string> SearchIndex::allTags() const {
    std::vector<std::pair<std::string, const std::string*>> tags;  // composed form, tag as written
    for (const Entry& entry : entries_) {
        for (const std::string& tag : entry.info.tags) tags.emplace_back(canonicalComposition(tag), &tag);
    }
    std::stable_sort(tags.begin(), tags.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto end = std::unique(tags.begin(), tags.end(), [](const auto& a, const auto& b) { return a.first == b.first; });
    std::vector<std::string> result;
    for (auto it = tags.begin(); it != end; ++it) result.push_back(*it->second);
    return result;
}

}  // namespace tesselwick
