#include <bit>

#include "Persistence/BoardStore.h"

namespace tesselwick {

namespace {

using Value = SQLiteDatabase::Value;

void appendWord(std::string& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((word >> shift) & 0xff));
}

std::uint32_t wordAt(const std::string& bytes, std::size_t offset) {
    std::uint32_t word = 0;
    for (int b = 0; b < 4; ++b) word |= std::uint32_t(static_cast<unsigned char>(bytes[offset + b])) << (8 * b);
    return word;
}

// The image vector is stored as raw little-endian 32-bit floats, no header.
// Prints of an earlier descriptor are dropped when the store opens, not marked
// here.
std::string imageBytes(const std::vector<float>& image) {
    std::string bytes;
    bytes.reserve(image.size() * 4);
    for (float value : image) appendWord(bytes, std::bit_cast<std::uint32_t>(value));
    return bytes;
}

// Whole floats only: a trailing partial one is ignored.
std::vector<float> imageFromBytes(const std::string& bytes) {
    std::vector<float> image(bytes.size() / 4);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::bit_cast<float>(wordAt(bytes, i * 4));
    return image;
}

double modifiedSeconds(const FileInfo& file) { return file.modified ? file.modified->secondsSinceReferenceDate : 0; }

}  // namespace

std::optional<BoardStore::Signals> BoardStore::signals(const FileInfo& file) noexcept {
    try {
        std::vector<SQLiteDatabase::Row> rows =
            db_.query("SELECT modified, size, snippet, image FROM signals WHERE path = ?", {Value::text(file.path)});
        if (rows.empty() || rows.front().size() < 4) return std::nullopt;
        const SQLiteDatabase::Row& row = rows.front();
        // A row taken from another version of the file is stale.
        if (row[0].asReal() != modifiedSeconds(file) || row[1].asInteger() != file.size) return std::nullopt;
        Signals signals;
        if (const std::string* snippet = row[2].asText()) signals.snippet = *snippet;
        if (const std::string* image = row[3].asBlob()) signals.image = imageFromBytes(*image);
        return signals;
    } catch (...) {
        return std::nullopt;
    }
}

void BoardStore::storeSignals(const Signals& signals, const FileInfo& file) noexcept {
    try {
        db_.execute("INSERT INTO signals (path, modified, size, snippet, image) VALUES (?, ?, ?, ?, ?)\n"
                    "ON CONFLICT(path) DO UPDATE SET modified = excluded.modified, size = excluded.size,\n"
                    "    snippet = excluded.snippet, image = excluded.image",
                    {Value::text(file.path), Value::real(modifiedSeconds(file)), Value::integer(file.size),
                     signals.snippet ? Value::text(*signals.snippet) : Value::null(),
                     signals.image ? Value::blob(imageBytes(*signals.image)) : Value::null()});
    } catch (...) {
        // The cache is best effort; the organizer reads the file again next time.
    }
}

}  // namespace tesselwick
