/*
 * Pins down the tool list that MCPToolCatalog hands out: names, titles, order, read-only flags,
 * input schemas and their exact JSON encoding. The tests reach the shared list through tools(),
 * pick one entry with tool() and one argument's schema with property(). checkSchema walks a schema
 * recursively and gathers problems as text instead of asserting, so one run can report several
 * faults in a tool. Several expectations compare encoded JSON character by character, so a changed
 * description, limit or keyword has to be changed here as well.
 */
#include <gtest/gtest.h>

#include <set>

#include "MCP/MCPToolCatalog.h"

namespace tesselwick {
namespace {

const std::vector<MCPTool>& tools() { return MCPToolCatalog::catalog(); }

// Returns a reference into the catalog's own vector, so the result stays usable after the call. An
// unknown name throws std::out_of_range, which gtest reports as a failure of the calling test.
const MCPTool& tool(std::string_view name) {
    for (const MCPTool& t : tools()) {
        if (t.name == name) return t;
    }
    throw std::out_of_range(std::string(name));
}

// The schema must have a "properties" member, because that lookup is dereferenced unchecked; only
// the property's own name is tested, and a wrong one throws.
const JSONValue& property(const MCPTool& t, std::string_view name) {
    const JSONValue* value = (*t.inputSchema["properties"])[name];
    if (!value) throw std::out_of_range(std::string(name));
    return *value;
}

// Checks a schema against the part of JSON Schema (draft 2020-12) that the
// catalog uses; any other keyword is reported, so a typo cannot slip through.
void checkSchema(const JSONValue& schema, const std::string& where, std::vector<std::string>& problems) {
    static const std::set<std::string> keywords = {"type",    "properties", "required", "additionalProperties",
                                                   "items",   "description", "enum",    "minimum",
                                                   "maximum", "default",     "maxLength"};
    static const std::set<std::string> types = {"object", "array", "string", "integer", "number", "boolean", "null"};
    // The path in where grows with each recursion, for instance "arrange_rows.rows[].name", so a
    // message points at the exact nested schema.
    auto problem = [&](const std::string& what) { problems.push_back(where + ": " + what); };
    const JSONValue::Object* object = schema.objectValue();
    if (!object) return problem("not an object");
    for (const auto& [key, value] : *object) {
        if (!keywords.count(key)) problem("unknown keyword " + key);
    }
    // A missing or non-string type becomes the empty text, which is not in types. It is therefore
    // reported as a bad type, and the object and array branches below are skipped.
    const std::string type = schema["type"] ? schema["type"]->stringValue().value_or("") : "";
    if (!types.count(type)) problem("bad type");
    if (const JSONValue* description = schema["description"]; description && !description->textValue()) {
        problem("description not a string");
    }
    if (type == "object") {
        const JSONValue::Object* properties = schema["properties"] ? schema["properties"]->objectValue() : nullptr;
        const JSONValue::Array* required = schema["required"] ? schema["required"]->arrayValue() : nullptr;
        // Leaves early because the loops below dereference both pointers. An object with no
        // arguments must still carry an empty "properties" and an empty "required".
        if (!properties || !required) return problem("object without properties or required");
        for (const auto& [name, value] : *properties) checkSchema(value, where + "." + name, problems);
        std::set<std::string> seen;
        for (const JSONValue& name : *required) {
            // The order of the tests matters: the text is checked before it is dereferenced, and
            // only a declared property reaches the insert. With ["files","files"] the second
            // insert returns false, so the repeat is reported.
            if (!name.textValue() || !properties->count(*name.textValue()) || !seen.insert(*name.textValue()).second) {
                problem("required names a missing or repeated property");
            }
        }
        // Absence is reported just as true is, since JSON Schema accepts extra properties when the
        // keyword is left out.
        if (!schema["additionalProperties"] || schema["additionalProperties"]->boolValue() != false) {
            problem("additionalProperties not false");
        }
    }
    if (type == "array") {
        if (!schema["items"]) return problem("array without items");
        checkSchema(*schema["items"], where + "[]", problems);
    }
    if (const JSONValue* values = schema["enum"]) {
        std::set<std::string> seen;
        // Returning here keeps the loop below from dereferencing a missing array; it also skips
        // the number checks for this schema.
        if (!values->arrayValue() || values->arrayValue()->empty()) return problem("empty enum");
        for (const JSONValue& value : *values->arrayValue()) {
            // An enum is accepted only on a string type, so on an integer schema each of its
            // values is reported.
            if (!value.textValue() || type != "string" || !seen.insert(*value.textValue()).second) problem("bad enum value");
        }
    }
    std::optional<std::int64_t> low, high;
    for (const char* key : {"minimum", "maximum", "default", "maxLength"}) {
        const JSONValue* number = schema[key];
        if (!number) continue;
        // numberValue() is dereferenced only after intValue() has given a result.
        if (!number->intValue() || !number->numberValue()->isExactInteger()) problem(std::string(key) + " not integral");
        // The != between two booleans acts as an exclusive or. "minimum" on an integer compares
        // true with true and passes, "minimum" on a string compares true with false and is
        // reported, and so is "maxLength" on an integer.
        if ((std::string(key) != "maxLength") != (type == "integer")) problem(std::string(key) + " on a " + type);
    }
    if (schema["minimum"]) low = schema["minimum"]->intValue();
    if (schema["maximum"]) high = schema["maximum"]->intValue();
    // Either bound may be absent, in which case its comparison is skipped. Equal bounds pass, as
    // they still allow one value.
    if (low && high && *low > *high) problem("minimum above maximum");
    if (const JSONValue* fallback = schema["default"]; fallback && fallback->intValue()) {
        // For the limit of list_history, a default of 20 lies within 1 to 80 and passes; 0 or 81
        // would be reported.
        if ((low && *fallback->intValue() < *low) || (high && *fallback->intValue() > *high)) problem("default out of range");
    }
}

TEST(MCPToolCatalogTest, SeventeenToolsInOrder) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"list_boards", "List boards"},
        {"open_board", "Open a board"},
        {"list_groups", "List groups"},
        {"list_files", "List files"},
        {"search_files", "Search files"},
        {"find_similar", "Find similar files"},
        {"show_in_tesselwick", "Show in Tesselwick"},
        {"move_files_to_group", "Move files to a group"},
        {"create_group", "Create a group"},
        {"rename_group", "Rename a group"},
        {"sort_inbox", "Sort the Inbox"},
        {"arrange_rows", "Arrange a group in rows"},
        {"reorder_files", "Reorder files"},
        {"arrange_groups", "Arrange groups"},
        {"list_history", "List arrangement history"},
        {"restore_history", "Restore an arrangement"},
        {"convert_files", "Convert files"},
    };
    // An ASSERT rather than an EXPECT, because the loop indexes both lists with the same counter
    // and must not run when their sizes differ.
    ASSERT_EQ(tools().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tools()[i].name, expected[i].first) << i;
        EXPECT_EQ(tools()[i].title, expected[i].second) << i;
    }
    // Compares addresses, not contents, so a second vector with equal entries would still fail.
    EXPECT_EQ(&MCPToolCatalog::catalog(), &tools()) << "built once";
}

// A tool is found by its one exact name, and the catalog lists every tool
// under that name.
TEST(MCPToolCatalogTest, EachToolHasItsOwnExactName) {
    using MCPToolCatalog::Tool;
    std::set<std::string_view> names;
    // Casting each index to Tool relies on the enumerators running from 0 to toolCount() - 1
    // without gaps.
    for (std::size_t index = 0; index < MCPToolCatalog::toolCount(); ++index) {
        const auto tool = static_cast<Tool>(index);
        EXPECT_TRUE(names.insert(MCPToolCatalog::name(tool)).second) << MCPToolCatalog::name(tool);
        // The round trip from tool to name and back must end at the same enumerator.
        EXPECT_EQ(MCPToolCatalog::toolNamed(MCPToolCatalog::name(tool)), tool) << index;
    }
    ASSERT_EQ(tools().size(), MCPToolCatalog::kListed.size());
    for (std::size_t i = 0; i < tools().size(); ++i) {
        // kListed sets the order of the catalog, so the names are compared position by position.
        EXPECT_EQ(tools()[i].name, MCPToolCatalog::name(MCPToolCatalog::kListed[i])) << i;
    }
    // Near misses in case, spacing and length: the lookup neither trims, folds case nor accepts a
    // prefix.
    for (std::string_view text : {"List_Boards", "list_boards ", " list_boards", "listBoards", "list", ""}) {
        EXPECT_EQ(MCPToolCatalog::toolNamed(text), std::nullopt) << text;
    }
}

TEST(MCPToolCatalogTest, SevenToolsOnlyReadAndNoneDestroys) {
    std::vector<std::string> readOnly;
    for (const MCPTool& t : tools()) {
        if (t.readOnly) readOnly.push_back(t.name);
        EXPECT_FALSE(t.destructive) << t.name;
        // The hint a client receives in the JSON must agree with the field the list above was
        // built from.
        EXPECT_EQ((*t.json()["annotations"])["readOnlyHint"]->boolValue(), t.readOnly);
    }
    // The names were gathered in catalog order, so this list depends on that order too.
    EXPECT_EQ(readOnly, (std::vector<std::string>{"list_boards", "list_groups", "list_files", "search_files", "find_similar",
                                                  "show_in_tesselwick", "list_history"}));
}

TEST(MCPToolCatalogTest, SchemasAreValidObjectSchemas) {
    for (const MCPTool& t : tools()) {
        std::vector<std::string> problems;
        EXPECT_EQ(t.inputSchema["type"]->stringValue(), "object") << t.name;
        checkSchema(t.inputSchema, t.name, problems);
        // Comparing with an empty vector, instead of testing empty(), makes gtest print the
        // problems themselves on failure.
        EXPECT_EQ(problems, std::vector<std::string>()) << t.name;
        EXPECT_FALSE(t.description.empty()) << t.name;
    }
}

TEST(MCPToolCatalogTest, SchemaDetails) {
    // Object keys are encoded in alphabetical order, which is why "additionalProperties" comes
    // first here and in the texts below.
    EXPECT_EQ(tool("list_boards").inputSchema.encoded(),
              R"({"additionalProperties":false,"properties":{},"required":[],"type":"object"})");
    const JSONValue::Array& kinds = *property(tool("list_files"), "kind")["enum"]->arrayValue();
    EXPECT_EQ(kinds.size(), 13u);
    EXPECT_EQ(kinds.back(), JSONValue("other"));
    const JSONValue::Array& colors = *property(tool("create_group"), "color")["enum"]->arrayValue();
    EXPECT_EQ(colors.size(), 9u);
    EXPECT_EQ(colors.front(), JSONValue("yellow"));
    EXPECT_EQ(property(tool("arrange_groups"), "per_row").encoded(), R"({"maximum":20,"minimum":1,"type":"integer"})");
    EXPECT_EQ(property(tool("list_history"), "limit").encoded(),
              R"({"default":20,"maximum":80,"minimum":1,"type":"integer"})");
    // Only "files" is required in a row, so "name" may be left out; when given, its schema limits
    // it to 80 characters.
    EXPECT_EQ(property(tool("arrange_rows"), "rows")["items"]->encoded(),
              R"({"additionalProperties":false,"properties":{"files":{"description":"File ids from list_files or search_files, or absolute file paths.","items":{"type":"string"},"type":"array"},"name":{"maxLength":80,"type":"string"}},"required":["files"],"type":"object"})");
    // Unlike object keys, the entries of an array keep their order, so swapping these two would
    // fail.
    EXPECT_EQ(tool("move_files_to_group").inputSchema["required"]->encoded(), R"(["files","group"])");
    EXPECT_EQ(property(tool("move_files_to_group"), "group").encoded(),
              R"({"description":"A group id from list_groups, or its exact name.","type":"string"})");
    EXPECT_EQ(property(tool("search_files"), "match").encoded(),
              R"({"description":"Which kinds of match to include. All by default.","items":{"enum":["name","contents","meaning"],"type":"string"},"type":"array"})");
    EXPECT_EQ(property(tool("restore_history"), "id").encoded(), R"({"type":"string"})");
}

TEST(MCPToolCatalogTest, DescriptionOnTheWire) {
    // The quotes inside the description must leave as \" in the JSON; the raw literal holds those
    // backslashes as they are.
    EXPECT_EQ(JSONValue(tool("search_files").description).encoded(),
              R"("Finds files on the open board by name, by text inside them, and by meaning (\"tax receipts from March\"), all on this computer.")");
    // The adjacent literals join into one line of JSON. The title appears twice, inside the
    // annotations and at the top level.
    EXPECT_EQ(tool("list_boards").json().encoded(),
              R"({"annotations":{"destructiveHint":false,"openWorldHint":false,"readOnlyHint":true,"title":"List boards"},)"
              R"("description":"Lists the user's Tesselwick boards, which one is open, and the folders each shows.",)"
              R"("inputSchema":{"additionalProperties":false,"properties":{},"required":[],"type":"object"},)"
              R"("name":"list_boards","title":"List boards"})");
}

}  // namespace
}  // namespace tesselwick
