/*
 * Builds the object's text in one buffer, starting from the opening brace. Public members write
 * their key first, which also places the comma, and then append the value. A call that throws
 * midway leaves a key without its value, so the writer must then be dropped.
 */
#include "Foundation/JSONObjectWriter.h"

#include <cassert>

#include "Foundation/Base64.h"
#include "Foundation/JSONText.h"

namespace tesselwick {

// Most stored objects fit, so a record is written with one allocation.
JSONObjectWriter::JSONObjectWriter() {
    out_.reserve(512);
    out_.push_back('{');
}

void JSONObjectWriter::key(std::string_view key) {
    // A size of 1 means that only the brace is there, so the first key has nothing to be compared
    // with and takes no comma.
    assert((out_.size() == 1 || lastKey_ < key) && "members must come in ascending key order");
    // Only a view is kept: the key's bytes must live until the next member is added, as a
    // literal's do.
    lastKey_ = key;
    if (out_.size() > 1) out_.push_back(',');
    JSONText::appendString(out_, key);
    out_.push_back(':');
}

void JSONObjectWriter::number(double value) { JSONText::appendNumber(out_, JSONNumber(value)); }

void JSONObjectWriter::pair(double first, double second) {
    out_.push_back('[');
    number(first);
    out_.push_back(',');
    number(second);
    out_.push_back(']');
}

void JSONObjectWriter::text(std::string_view key, std::string_view value) {
    this->key(key);
    JSONText::appendString(out_, value);
}

void JSONObjectWriter::number(std::string_view key, double value) {
    this->key(key);
    number(value);
}

void JSONObjectWriter::number(std::string_view key, std::uint64_t value) {
    this->key(key);
    JSONText::appendNumber(out_, JSONNumber::fromUInt64(value));
}

void JSONObjectWriter::boolean(std::string_view key, bool value) {
    this->key(key);
    out_ += value ? "true" : "false";
}

void JSONObjectWriter::uuid(std::string_view key, const UUID& id) {
    this->key(key);
    out_.push_back('"');
    id.appendText(out_);
    out_.push_back('"');
}

void JSONObjectWriter::size(std::string_view key, Size size) {
    this->key(key);
    pair(size.width, size.height);
}

// Nested as two pairs, [[x,y],[width,height]].
void JSONObjectWriter::rect(std::string_view key, const Rect& rect) {
    this->key(key);
    out_.push_back('[');
    pair(rect.origin.x, rect.origin.y);
    out_.push_back(',');
    pair(rect.size.width, rect.size.height);
    out_.push_back(']');
}

void JSONObjectWriter::bytes(std::string_view key, std::string_view bytes) { text(key, base64Encode(bytes)); }

// Moves the buffer out, so call it once, after the last member.
std::string JSONObjectWriter::finish() {
    out_.push_back('}');
    return std::move(out_);
}

}  // namespace tesselwick
