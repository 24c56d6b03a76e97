/*
 * Holds the canvas's command wording as compile-time views on literals, which need no allocation
 * and stay valid for the whole run. Being inline, each text is one object shared by every source
 * that includes it. Qt needs its own string type, so the views are converted at the point of use.
 */
#pragma once

#include <QString>
#include <string_view>

namespace tesselwick {

// Undo names, edit-command titles and context-menu entries of the canvas.
namespace CanvasCommandTexts {
inline constexpr std::string_view nudge = "Nudge";
inline constexpr std::string_view paste = "Paste";
inline constexpr std::string_view undo = "Undo";
inline constexpr std::string_view redo = "Redo";
inline constexpr std::string_view selectAll = "Select All";
inline constexpr std::string_view deleteItems = "Delete";
inline constexpr std::string_view copy = "Copy";
inline constexpr std::string_view open = "Open";
// The trailing space belongs to the text, so that a name or count can follow directly: with "3"
// and the suffix below it reads "Open 3 Items".
inline constexpr std::string_view openPrefix = "Open ";
inline constexpr std::string_view itemsSuffix = " Items";
inline constexpr std::string_view quickLook = "Quick Preview";
inline constexpr std::string_view reveal = "Reveal in File Manager";
inline constexpr std::string_view findSimilar = "Find Similar";
inline constexpr std::string_view pinToShelf = "Pin to Shelf";
inline constexpr std::string_view addStickyNoteHere = "Add Sticky Note Here";
inline constexpr std::string_view addTextHere = "Add Text Here";
inline constexpr std::string_view zoomToFit = "Zoom to Fit";
inline constexpr std::string_view rename = "Rename";
inline constexpr std::string_view editText = "Edit Text";
inline constexpr std::string_view renameWithAI = "Rename with AI";
inline constexpr std::string_view sortInboxWithAI = "Sort Inbox with AI";
inline constexpr std::string_view collapse = "Collapse";
inline constexpr std::string_view expand = "Expand";
inline constexpr std::string_view groupIntoRegion = "Group into Region";
inline constexpr std::string_view bringToFront = "Bring to Front";
inline constexpr std::string_view color = "Color";
inline constexpr std::string_view align = "Align";
inline constexpr std::string_view layOutSelectionBy = "Lay Out Selection By";
inline constexpr std::string_view removeFromBoard = "Remove from Board";
// The ellipsis is a single character outside ASCII, so the literal has to reach the converter as
// UTF-8.
inline constexpr std::string_view moveToTrash = "Move to Trash…";
// From here to the bottom edges the texts name an edge or centre line without a verb, so they need
// a heading such as Align to read as commands.
inline constexpr std::string_view leftEdges = "Left Edges";
inline constexpr std::string_view horizontalCenters = "Horizontal Centers";
inline constexpr std::string_view rightEdges = "Right Edges";
inline constexpr std::string_view topEdges = "Top Edges";
inline constexpr std::string_view verticalCenters = "Vertical Centers";
inline constexpr std::string_view bottomEdges = "Bottom Edges";
inline constexpr std::string_view distributeHorizontally = "Distribute Horizontally";
inline constexpr std::string_view distributeVertically = "Distribute Vertically";
inline constexpr std::string_view convertTo = "Convert To";
inline constexpr std::string_view tools = "Tools";
inline constexpr std::string_view removeRow = "Remove Row (Keep Its Files)";
inline constexpr std::string_view addRow = "Add Row";
inline constexpr std::string_view backToGrid = "Back to Grid";
inline constexpr std::string_view arrangeInRows = "Arrange in Rows";

// Passes the length along because a view need not end in a null character. The size counts bytes,
// not characters: the ellipsis above takes three bytes and becomes one QChar. The cast is needed
// as Qt's sizes are signed.
inline QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace CanvasCommandTexts

}  // namespace tesselwick
