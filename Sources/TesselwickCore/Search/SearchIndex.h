#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Foundation/Calendar.h"
#include "Foundation/Date.h"
#include "Foundation/UUID.h"
#include "Layout/FileRef.h"
#include "Search/EntryTexts.h"
#include "Search/ScoringTexts.h"
#include "Search/SearchFilter.h"

namespace tesselwick {

// Finds a board's files by name, name words, tags, extracted text and path: a
// scan of all entries' texts at once picks the entries that can match, and only
// those are scored. Text tests work on whole characters of lowercased,
// canonically composed texts, so "Cafe" + U+0301 is found by "café" and "e"
// never matches inside "é".
class SearchIndex {
public:
    // How one term hit one file.
    enum class MatchStrength { name, contents };

    struct Match {
        UUID id;
        MatchStrength strength;
        friend bool operator==(const Match&, const Match&) = default;
    };

    // One indexed file; every text is lowercased and canonically composed.
    struct Entry {
        Entry(const FileRef& file, std::string_view excerpt);

        // How well one query word hits this file: 100 for the whole name down to
        // 5 for the path, 0 for none; a plural word falls back to its singular.
        int score(std::string_view word) const;

        UUID id;
        FileInfo info;
        std::string name;
        std::vector<std::string> nameWords;
        std::string path;
        std::string content;
        std::vector<std::string> tags;
    };

    SearchIndex() = default;
    SearchIndex(const std::vector<FileRef>& files, const std::unordered_map<UUID, std::string>& contents);

    std::size_t count() const { return entries_.size(); }

    // Ids of the files that pass the filter and that every whitespace-separated
    // word of the query hits, best total first, equal totals by name; an empty
    // query keeps every passing file.
    std::vector<UUID> search(std::string_view query, const SearchFilter& filter, std::size_t limit, Date now,
                             const Calendar& calendar = Calendar::current()) const;
    // The passing files that the whole term hits, in index order.
    std::vector<Match> matches(std::string_view term, const SearchFilter& filter, Date now,
                               const Calendar& calendar = Calendar::current()) const;
    std::unordered_set<UUID> matching(const SearchFilter& filter, Date now,
                                      const Calendar& calendar = Calendar::current()) const;
    // Every distinct tag, canonically equivalent spellings once, in plain text order.
    std::vector<std::string> allTags() const;

private:
    std::vector<Entry> entries_;
    EntryTexts texts_;
    ScoringTexts scoring_;
};

}  // namespace tesselwick
