#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Input rules shared by the engines; each failure is a VarnelError.
namespace varnel::FileRules {

// Text files, and the text read out of RTF files, are limited to this many bytes.
inline constexpr std::size_t kTextLimit = 10'000'000;

// Passes for 1...32,768 per side and at most 80,000,000 pixels.
void imageSize(std::int64_t width, std::int64_t height);
// "1, 3-5" → zero-based indices in order of first mention, without repeats;
// an empty list means every page.
std::vector<std::int64_t> pages(std::string_view ranges, std::int64_t count);
// A cleaned relative path that is safe to join to a target folder.
std::string safeArchivePath(std::string_view path);

}  // namespace varnel::FileRules
