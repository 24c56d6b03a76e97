/*
 * Turns NewFileHandling values into their stored text and back; parsing compares against
 * newFileHandlingText, so both directions share one spelling.
 */
#include "Persistence/NewFileHandling.h"

namespace tesselwick {

std::string_view newFileHandlingText(NewFileHandling handling) {
    return handling == NewFileHandling::autoSort ? "autoSort" : "inbox";
}

std::optional<NewFileHandling> parseNewFileHandling(std::string_view text) {
    for (NewFileHandling handling : kAllNewFileHandlings) {
        if (newFileHandlingText(handling) == text) return handling;
    }
    return std::nullopt;
}

}  // namespace tesselwick
