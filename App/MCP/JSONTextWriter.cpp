/*
 * Appends JSON straight to one string that begins as an open object, with a single flag telling
 * whether a comma is due. Opening a bracket sets the flag and closing one clears it, so nesting
 * needs no stack. Callers balance their own brackets.
 */
#include "MCP/JSONTextWriter.h"

#include "Foundation/Characters.h"
#include "Foundation/JSONText.h"

namespace tesselwick {

void JSONTextWriter::member(std::string_view key) {
    if (!first_) out_ += ',';
    first_ = false;
    JSONText::appendString(out_, key);
    out_ += ':';
}

void JSONTextWriter::text(std::string_view key, std::string_view value) {
    member(key);
    JSONText::appendString(out_, value);
}

void JSONTextWriter::textOrNull(std::string_view key, const std::optional<std::string_view>& value) {
    if (value) return text(key, *value);
    member(key);
    out_ += "null";
}

void JSONTextWriter::number(std::string_view key, std::int64_t value) {
    member(key);
    JSONText::appendNumber(out_, JSONNumber::fromInt64(value));
}

void JSONTextWriter::boolean(std::string_view key, bool value) {
    member(key);
    out_ += value ? "true" : "false";
}

void JSONTextWriter::open(std::string_view key, char bracket) {
    member(key);
    out_ += bracket;
    first_ = true;
}

void JSONTextWriter::openElement() {
    if (!first_) out_ += ',';
    out_ += '{';
    first_ = true;
}

void JSONTextWriter::close(char bracket) {
    out_ += bracket;
    // The closed container was itself a member or element, so what follows it needs a comma, even
    // when it was empty.
    first_ = false;
}

std::string JSONTextWriter::finish() {
    close('}');
    return isASCII(out_) ? std::move(out_) : validUTF8(out_);
}

}  // namespace tesselwick
