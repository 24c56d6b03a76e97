/*
 * The rules sheet's logic without its widgets: which groups can be destinations, and how the
 * working copy of the settings is reordered, checked and edited. The functions keep no state and
 * act only on their arguments.
 */
#include <algorithm>

#include "Canvas/BoardDocument.h"
#include "Foundation/TextOrder.h"
#include "Foundation/TextTrimming.h"
#include "Views/AISortRulesView.h"
#include "Views/SheetTexts.h"

namespace tesselwick {

// Returns copies, so the result stays usable after the document changes.
std::vector<CanvasItem> AISortRulesView::groups(const BoardDocument& document) {
    std::vector<CanvasItem> found;
    for (const auto& [id, item] : document.items()) {
        if (item.kind != ItemKind::region || item.role == RegionRole::inbox || item.isCollapsed) continue;
        if (document.isExcludedFromAISorting(id)) continue;
        found.push_back(item);
    }
    // Equal titles fall back to the id, so groups of the same name keep a fixed order between
    // refreshes.
    std::sort(found.begin(), found.end(), [](const CanvasItem& a, const CanvasItem& b) {
        auto byTitle = plainTextCompare(a.text.value_or(""), b.text.value_or(""));
        if (byTitle != 0) return byTitle < 0;
        return a.id.text() < b.id.text();
    });
    return found;
}

// With rules A, B, C, moving B by -1 gives B, A, C. Moving A by -1 gives position -1 and changes
// nothing, as does an unknown id.
void AISortRulesView::move(AISortingSettings& settings, const UUID& id, int step) {
    auto& rules = settings.rules;
    auto found = std::find_if(rules.begin(), rules.end(), [&](const AISortRule& rule) { return rule.id == id; });
    if (found == rules.end()) return;
    const auto i = found - rules.begin();
    const auto j = i + step;
    if (j < 0 || j >= static_cast<std::ptrdiff_t>(rules.size())) return;
    std::swap(rules[static_cast<std::size_t>(i)], rules[static_cast<std::size_t>(j)]);
}

int AISortRulesView::ruleNumber(const AISortingSettings& settings, const UUID& id) {
    for (std::size_t i = 0; i < settings.rules.size(); ++i)
        if (settings.rules[i].id == id) return static_cast<int>(i) + 1;
    return 1;
}

// An empty list can be saved; one rule with a blank value blocks the whole list.
bool AISortRulesView::canSave(const AISortingSettings& settings) {
    return std::none_of(settings.rules.begin(), settings.rules.end(),
                        [](const AISortRule& rule) { return trimmingWhitespaceAndNewlines(rule.value).empty(); });
}

AISortRule AISortRulesView::newRule() {
    AISortRule rule;
    rule.id = UUID::random();
    rule.match = AISortRule::Match::nameContains;
    return rule;
}

// Picking the same kind again keeps the value. A real change replaces it, since a category and a
// typed text do not carry over.
void AISortRulesView::changeMatch(AISortRule& rule, AISortRule::Match match) {
    if (rule.match == match) return;
    rule.match = match;
    rule.value = match == AISortRule::Match::fileType ? SheetTexts::kImageCategory : "";
}

}  // namespace tesselwick
