#include <string>

#include "Foundation/JSONText.h"
#include "Foundation/JSONValue.h"

namespace tesselwick {
namespace {

void writePretty(std::string& out, const JSONValue& value, int depth);

void newLine(std::string& out, int depth) {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// Writes the elements between the brackets, one per line, or the bare
// brackets when there are none.
template <typename Range, typename WriteElement>
void writeContainer(std::string& out, const Range& range, char open, char close, int depth, WriteElement writeElement) {
    out.push_back(open);
    if (range.empty()) {
        out.push_back(close);
        return;
    }
    bool first = true;
    for (const auto& element : range) {
        if (!first) out.push_back(',');
        first = false;
        newLine(out, depth + 1);
        writeElement(element);
    }
    newLine(out, depth);
    out.push_back(close);
}

void writePretty(std::string& out, const JSONValue& value, int depth) {
    switch (value.kind()) {
        case JSONValue::Kind::array:
            writeContainer(out, *value.arrayValue(), '[', ']', depth,
                           [&](const JSONValue& element) { writePretty(out, element, depth + 1); });
            break;
        case JSONValue::Kind::object:
            // std::map keeps keys in byte order, which is the sorted-keys order.
            writeContainer(out, *value.objectValue(), '{', '}', depth, [&](const auto& member) {
                JSONText::appendString(out, member.first);
                out += " : ";
                writePretty(out, member.second, depth + 1);
            });
            break;
        default:
            // Scalars are written as the compact form writes them.
            out += value.encodedOrThrow();
            break;
    }
}

}  // namespace

std::string JSONValue::prettyEncoded() const {
    std::string out;
    writePretty(out, *this, 0);
    return out;
}

}  // namespace tesselwick
