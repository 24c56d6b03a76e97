#pragma once

#include "Canvas/ItemKind.h"

namespace tesselwick {

// Which text of an item the user edits in place.
enum class InPlaceText {
    none,
    // A name over its contents, renamed rather than edited.
    title,
    // What the item shows and what copying it copies.
    body,
};

// Where a grid lays an item out as it lays out a file card.
enum class GridFit { always, atCardWidth, never };

// What committing an emptied text does to the item.
enum class EmptiedText {
    remove,
    keepOldText,
    // Stores the empty text, but removes an item whose text was empty to begin with.
    keepUnlessNew,
};

// What sets one kind of item apart from the others, in one place: code asks
// these rather than listing kinds. Each kind spells out every answer, so a new
// kind or a new question is named by the compiler until it is answered.
struct ItemKindTraits {
    // Has a frame of its own and a place in the spatial index; a connector is
    // drawn between its two ends instead.
    bool spatial;
    // Goes into a group made from a selection.
    bool joinsNewGroup;
    // The colour command recolours it.
    bool takesColor;
    // Bring to Front lifts it; groups keep their stacking by depth.
    bool raisedToFront;
    // The marquee takes it only wholly inside, the lasso only with its corner
    // inside too, and a point on it picks anything above it first.
    bool liesUnderContents;
    // Far out the overview bitmap draws it, rather than a layer of its own.
    bool inOverviewBitmap;
    InPlaceText inPlaceText;
    GridFit gridFit;
    EmptiedText emptiedText;
};

constexpr ItemKindTraits traits(ItemKind kind) {
    switch (kind) {
        case ItemKind::file:
            return {.spatial = true,
                    .joinsNewGroup = true,
                    .takesColor = false,
                    .raisedToFront = true,
                    .liesUnderContents = false,
                    .inOverviewBitmap = true,
                    .inPlaceText = InPlaceText::none,
                    .gridFit = GridFit::always,
                    .emptiedText = EmptiedText::remove};
        case ItemKind::region:
            return {.spatial = true,
                    .joinsNewGroup = false,
                    .takesColor = true,
                    .raisedToFront = false,
                    .liesUnderContents = true,
                    .inOverviewBitmap = false,
                    .inPlaceText = InPlaceText::title,
                    .gridFit = GridFit::never,
                    .emptiedText = EmptiedText::keepOldText};
        case ItemKind::note:
            return {.spatial = true,
                    .joinsNewGroup = true,
                    .takesColor = true,
                    .raisedToFront = true,
                    .liesUnderContents = false,
                    .inOverviewBitmap = true,
                    .inPlaceText = InPlaceText::body,
                    .gridFit = GridFit::atCardWidth,
                    .emptiedText = EmptiedText::keepUnlessNew};
        case ItemKind::label:
            return {.spatial = true,
                    .joinsNewGroup = true,
                    .takesColor = true,
                    .raisedToFront = true,
                    .liesUnderContents = false,
                    .inOverviewBitmap = true,
                    .inPlaceText = InPlaceText::body,
                    .gridFit = GridFit::never,
                    .emptiedText = EmptiedText::remove};
        case ItemKind::connector:
            return {.spatial = false,
                    .joinsNewGroup = false,
                    .takesColor = false,
                    .raisedToFront = true,
                    .liesUnderContents = false,
                    .inOverviewBitmap = false,
                    .inPlaceText = InPlaceText::none,
                    .gridFit = GridFit::never,
                    .emptiedText = EmptiedText::remove};
    }
    return traits(ItemKind::file);
}

}  // namespace tesselwick
