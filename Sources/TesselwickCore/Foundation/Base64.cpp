/*
 * Converts bytes to padded Base64 text and back. Both directions work on a 24-bit group, three
 * bytes on one side and four characters of 6 bits on the other, and share one alphabet, from which
 * the decoding table is built at compile time.
 */
#include "Foundation/Base64.h"

#include <array>

namespace tesselwick {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    // Marks every byte as invalid first; a leftover 0 would read as "A".
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr auto kDecode = makeDecodeTable();

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The unsigned char casts keep bytes from 0x80 up from being sign-extended over the rest
        // of the group. "Man" becomes 0x4D616E, written as "TWFu".
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                     (unsigned char)bytes[i + 2];
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
                kAlphabet[v & 63]};
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        unsigned v = (unsigned char)bytes[i] << 16;
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
    } else if (rest == 2) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // Only the last two characters are looked at; a "=" further forward finds -1 in the table and
    // fails the decoding.
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        unsigned v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            int d;
            // Padding adds zero bits so the group stays 24 bits wide. "TQ==" gives 0x4D0000, and
            // the two pushes skipped below leave the single byte "M".
            if (c == '=' && last && j >= 4 - padding) d = 0;
            else d = kDecode[static_cast<unsigned char>(c)];
            if (d < 0) return std::nullopt;
            v = v << 6 | unsigned(d);
        }
        out.push_back(char(v >> 16));
        if (!(last && padding == 2)) out.push_back(char((v >> 8) & 0xFF));
        if (!(last && padding >= 1)) out.push_back(char(v & 0xFF));
    }
    return out;
}

}  // namespace tesselwick
