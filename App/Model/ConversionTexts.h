#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The texts of conversion jobs and of the agents' operations, in one place
// for the controller and its tests.
namespace tesselwick::ConversionTexts {

inline constexpr std::string_view anotherConversionRunning = "Another conversion is still running.";
inline constexpr std::string_view saveHere = "Save Here";

inline std::string added(std::size_t count) {
    return count == 1 ? std::string("Added 1 file") : "Added " + std::to_string(count) + " files";
}

inline std::string cantSaveNextTo(std::string_view fileName) {
    return "Tesselwick can’t save next to “" + std::string(fileName) + "”. Choose a folder for the result.";
}

inline constexpr std::string_view busyOrganizing = "Tesselwick is busy organizing this board. Try again in a moment.";
inline constexpr std::string_view inboxEmpty = "The Inbox is empty.";
inline constexpr std::string_view sortingFailed = "Sorting failed: ";
inline constexpr std::string_view noInboxFilesSorted = "No Inbox files were sorted.";

}  // namespace tesselwick::ConversionTexts
