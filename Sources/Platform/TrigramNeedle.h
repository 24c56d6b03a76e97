#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tesselwick {

// A folded needle as the content index looks for it: a bounded set of its
// trigrams names the candidates, whose stored text then confirms the whole
// needle. However long the needle, the index query stays the same size.
class TrigramNeedle {
public:
    // More would narrow the candidates little and cost a doclist each.
    static constexpr std::size_t kMaxTrigrams = 32;

    explicit TrigramNeedle(std::string_view needle);

    // An FTS5 query ANDing up to kMaxTrigrams distinct trigrams spread over
    // the needle's window (TextRows), each an FTS5 string; none when the
    // needle has fewer than three characters or no trigram the tokenizer keeps.
    const std::optional<std::string>& matchExpression() const { return expression_; }
    // Whether `text` holds the needle; linear in the text whatever the needle.
    bool isIn(std::string_view text) const;

    // The text as the trigram tokenizer is given it: it stops at NUL, so NUL
    // becomes another byte that no trigram of a needle holds.
    static std::string indexable(std::string_view text);

private:
    std::string_view needle_;
    std::optional<std::string> expression_;
};

}  // namespace tesselwick
