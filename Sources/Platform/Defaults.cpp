/*
 * Keeps typed settings in memory in `values_` and mirrors them to one JSON file. The constructor
 * loads the file once; after that reads are answered from memory, and each accepted change
 * rewrites the whole file. `mutex_` is held through both the change and the write, so the file
 * follows the order of the changes. The typed readers go through `object`, which hands out a copy,
 * so they work on it without the lock.
 */
#include "Platform/Defaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Foundation/Base64.h"
#include "Foundation/JSONValue.h"
#include "Foundation/XDGFolders.h"

namespace tesselwick {

namespace {

// A double and data are wrapped so that neither reads back as an integer or a string.
constexpr std::string_view kRealKey = "real";
constexpr std::string_view kDataKey = "data";

std::optional<Defaults::Value> wrappedValue(const JSONValue::Object& object) {
    // A wrapper has exactly one member; with any more, the object is not taken for a value.
    if (object.size() != 1) return std::nullopt;
    const auto& [key, inner] = *object.begin();
    if (key == kRealKey) {
        if (auto number = inner.doubleValue()) return Defaults::Value(*number);
    } else if (key == kDataKey) {
        if (const std::string* text = inner.textValue()) {
            if (auto bytes = base64Decode(*text)) return Defaults::Value(Defaults::Data{std::move(*bytes)});
        }
    }
    return std::nullopt;
}

// Nothing for a form no writer makes (null, arrays, other objects).
std::optional<Defaults::Value> valueFromJSON(const JSONValue& json) {
    if (auto flag = json.boolValue()) return Defaults::Value(*flag);
    if (const JSONNumber* number = json.numberValue()) {
        // Whole numbers come back as integers; one that has no exact 64-bit form, such as 0.5,
        // falls through to a double.
        if (auto integer = number->exactInt64()) return Defaults::Value(*integer);
        return Defaults::Value(number->value());
    }
    if (const std::string* text = json.textValue()) return Defaults::Value(*text);
    if (const JSONValue::Object* object = json.objectValue()) return wrappedValue(*object);
    return std::nullopt;
}

// The double 3 is written as an object whose "real" member is 3, while the integer 3 is written
// bare, so each returns as the type it was set with.
JSONValue jsonFromValue(const Defaults::Value& value) {
    struct Visitor {
        JSONValue operator()(bool flag) const { return flag; }
        JSONValue operator()(std::int64_t integer) const { return integer; }
        JSONValue operator()(double real) const { return JSONValue::object({{std::string(kRealKey), real}}); }
        JSONValue operator()(const std::string& text) const { return text; }
        JSONValue operator()(const Defaults::Data& data) const {
            return JSONValue::object({{std::string(kDataKey), base64Encode(data.bytes)}});
        }
    };
    return std::visit(Visitor{}, value);
}

bool writeAll(int fd, std::string_view bytes) {
    // One write may take only part: if 4 of 10 bytes go out, the next round sends the other 6. An
    // interrupted call is repeated, and a count of zero counts as failure so the loop can't spin.
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Syncing the folder makes the rename itself last through a power loss. It is best effort: the new
// file is already in place, so failures are not reported.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Skips blanks, one sign and leading zeros, then judges the next character alone: " +007" stops at
// 7 and is true, "0.5" stops at the point and is false, and "-0" runs out and is false.
bool stringReadsTrue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i == text.size()) return false;
    char c = text[i];
    return c == 'y' || c == 'Y' || c == 't' || c == 'T' || (c >= '1' && c <= '9');
}

}  // namespace

std::string Defaults::defaultPath() { return (xdgConfigHome() / "Tesselwick" / "defaults.json").string(); }

std::shared_ptr<Defaults> Defaults::standard() {
    static const std::shared_ptr<Defaults> instance = std::make_shared<Defaults>(defaultPath());
    return instance;
}

Defaults::Defaults(std::string path) : path_(std::move(path)) { read(); }

void Defaults::read() {
    std::ifstream file(path_, std::ios::binary);
    // A missing file is the normal first start and leaves no settings.
    if (!file) return;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    try {
        JSONValue json = JSONValue::decode(bytes.str(), JSONValue::TextBytes::keepRaw);
        const JSONValue::Object* object = json.objectValue();
        if (!object) return;
        for (const auto& [key, member] : *object) {
            // Members in an unknown form are passed over, so the next write leaves them out of the
            // file.
            if (auto value = valueFromJSON(member)) values_.emplace(key, std::move(*value));
        }
    } catch (const JSONDecodeError&) {
        values_.clear();
    }
}

// Reads `values_` without locking, so the caller must hold `mutex_`, as `set` and `remove` do.
bool Defaults::write() const {
    JSONValue::Object object;
    for (const auto& [key, value] : values_) object.emplace(key, jsonFromValue(value));
    std::string bytes = JSONValue(std::move(object)).encoded();

    std::filesystem::path target(path_);
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    // The temporary file sits beside the target because a rename replaces a file in one step only
    // within a file system. `mkstemp` fills in the X characters in place, so this string then
    // holds the real name.
    std::string temporary = path_ + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // The bytes reach the disk before the rename, so a crash leaves the old file or the complete
    // new one, not a half-written one.
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // `close` stands first so the descriptor is closed even when writing failed.
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(target.parent_path());
    return true;
}

std::optional<Defaults::Value> Defaults::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void Defaults::set(std::string_view key, Value value) {
    // JSON has no form for infinity or NaN, so such a value is ignored and the earlier one stays.
    if (const double* real = std::get_if<double>(&value); real && !std::isfinite(*real)) return;
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
    write();
}

void Defaults::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    // An absent key changes nothing, so the file is not rewritten.
    if (found == values_.end()) return;
    values_.erase(found);
    write();
}

std::optional<std::string> Defaults::string(std::string_view key) const {
    auto value = object(key);
    // Nothing is converted: a key holding an integer gives no string.
    if (const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr) return *text;
    return std::nullopt;
}

std::optional<std::string> Defaults::data(std::string_view key) const {
    auto value = object(key);
    if (const Data* data = value ? std::get_if<Data>(&*value) : nullptr) return data->bytes;
    return std::nullopt;
}

// Unlike `string` and `data`, this converts: any number but zero is true, text goes by
// `stringReadsTrue`, and data or an absent key is false.
bool Defaults::boolReading(std::string_view key) const {
    auto value = object(key);
    if (!value) return false;
    if (const bool* flag = std::get_if<bool>(&*value)) return *flag;
    if (const std::int64_t* integer = std::get_if<std::int64_t>(&*value)) return *integer != 0;
    if (const double* real = std::get_if<double>(&*value)) return *real != 0;
    if (const std::string* text = std::get_if<std::string>(&*value)) return stringReadsTrue(*text);
    return false;
}

}  // namespace tesselwick
