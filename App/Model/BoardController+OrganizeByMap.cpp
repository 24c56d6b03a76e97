/*
 * Does nothing: runSimilarity ignores both arguments and returns at once.
 */
#include "Model/BoardController.h"

namespace tesselwick {

void BoardController::runSimilarity(const std::vector<FileRef>&, const BoardDocument::Assignments&) {}

}  // namespace tesselwick
