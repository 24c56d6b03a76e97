#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tesselwick {

// The user defaults: settings and small view states in one JSON file, read
// once and rewritten whole on every change. Values keep their kind: a boolean
// stays a boolean and the text "true" stays a string. Use one instance per
// process, so that no user overwrites another's keys with an older copy.
class Defaults {
public:
    // Bytes, kept apart from text.
    struct Data {
        std::string bytes;
        friend bool operator==(const Data&, const Data&) = default;
    };
    using Value = std::variant<bool, std::int64_t, double, std::string, Data>;

    // "$XDG_CONFIG_HOME/Tesselwick/defaults.json" (~/.config when unset).
    static std::string defaultPath();
    // The process's instance at defaultPath(), made on first use.
    static std::shared_ptr<Defaults> standard();

    // Reads the file; one that is missing or unreadable reads as empty.
    explicit Defaults(std::string path);
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    const std::string& path() const { return path_; }

    std::optional<Value> object(std::string_view key) const;
    // Stores the value and writes the file. A double that is not finite is
    // refused. When the file cannot be written the value is kept for this
    // run and the next write tries again.
    void set(std::string_view key, Value value);
    void remove(std::string_view key);

    // The value only when it has that kind.
    std::optional<std::string> string(std::string_view key) const;
    std::optional<std::string> data(std::string_view key) const;
    // A boolean as it is; a number true when not zero; a string true when,
    // after leading blanks, an optional sign and zeros, it starts with y, Y,
    // t, T or a digit 1–9. Anything else, or nothing, is false.
    bool boolReading(std::string_view key) const;

private:
    void read();
    // Replaces the file by renaming a fully written, synced temporary file, so
    // a crash leaves either the old file or the new one.
    bool write() const;

    std::string path_;
    mutable std::mutex mutex_;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace tesselwick
