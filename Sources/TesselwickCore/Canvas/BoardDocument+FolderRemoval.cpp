/*
 * Takes a source off the board: its file cards are deleted and their history forgotten, while
 * regions linked to it stay and only lose the link. Both changes form one edit, applied unless it
 * is empty.
 */
#include "Canvas/BoardDocument.h"
#include "Canvas/EditNames.h"

namespace tesselwick {

void BoardDocument::removeSource(const UUID& sourceID) {
    IDSet cards;
    for (const auto& [id, item] : items_)
        if (item.kind == ItemKind::file && item.sourceID == sourceID) cards.insert(id);
    // Undo must never bring a card of a removed folder back.
    forgetHistory(cards);
    Transaction transaction(items_, &itemsByID_);
    deleteItems(cards, transaction);
    for (const auto& [id, item] : items_) {
        if (item.kind != ItemKind::region || item.sourceID != sourceID) continue;
        transaction.update(id, [](CanvasItem& region) { region.sourceID.reset(); });
    }
    Edit edit = transaction.makeEdit(std::string(EditNames::removeFolder));
    if (!edit.isEmpty()) apply(edit);
}

}  // namespace tesselwick
