#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Canvas/Camera.h"
#include "Foundation/UUID.h"
#include "Model/CanvasTool.h"

namespace tesselwick {

class BoardController;
struct BoardRecord;

// What the window shows when, as plain functions of published state.
namespace PresenceRules {

enum class Detail { board, empty, error };
Detail detail(bool boardOpen, bool storeFailed);

// Trimmed of spaces and tabs, the text is not empty; or a filter, a Find
// Similar or a group scope is in force.
bool showsSearchPanel(const std::string& searchText, bool filterActive, bool similarShown, bool scoped);
bool showsSearchPanel(const BoardController& board);
// The first name match, else content match, else meaning match.
std::optional<UUID> searchSubmitTarget(const std::vector<UUID>& names, const std::vector<UUID>& contents,
                                       const std::vector<UUID>& related);
bool showsEmptyBoard(bool boardIsEmpty, const BoardRecord& record);
// The scan status, else the indexing status.
std::optional<std::string> statusText(const std::optional<std::string>& scan,
                                      const std::optional<std::string>& indexing);

QString inboxText(std::int64_t count);
// The zoom in whole percent, halves away from zero, of a zoom clamped to the zoom range.
QString zoomPercent(double zoom);
// The camera zoomed by `factor` about the view point `centre` (clamped to
// 2 % … 800 %), keeping the board point under it; none for unusable input.
std::optional<Camera> zoomedAboutCentre(const Camera& camera, Point centre, double factor);
// A progress as a bar's integer out of `scale`; not finite or out of 0…1 is clamped.
int progressValue(double progress, int scale);
// A new board name can be stored: not blank once trimmed of white space and line breaks.
bool mayRename(const std::string& name);

std::string toolTitle(CanvasTool tool);
std::string toolSymbol(CanvasTool tool);
char toolKey(CanvasTool tool);
// "Select (V)".
std::string toolHelp(CanvasTool tool);

}  // namespace PresenceRules

}  // namespace tesselwick
