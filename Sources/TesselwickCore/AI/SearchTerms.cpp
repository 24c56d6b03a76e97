/*
 * Describes the list of search terms the model should return and decodes its answer. Both halves
 * use the key "terms" and have to change together. Decoding takes a list of whatever length, empty
 * texts included, so a caller that needs the limit of 8 has to apply it itself.
 */
#include "AI/SearchTerms.h"

#include "Foundation/JSONObjectReader.h"

namespace tesselwick {

const JSONValue& SearchTerms::schema() {
    static const JSONValue schema = JSONValue::object({
        {"type", "object"},
        {"title", "SearchTerms"},
        {"properties",
         JSONValue::object({
             {"terms", JSONValue::object({
                           {"type", "array"},
                           {"description", "Up to 8 search terms likely found in matching file names or contents"},
                           {"items", JSONValue::object({{"type", "string"}})},
                           {"maxItems", static_cast<int>(kMaxTerms)},
                       })},
         })},
        {"required", JSONValue::array({"terms"})},
    });
    return schema;
}

SearchTerms SearchTerms::fromJSON(const JSONValue& json) {
    const JSONObjectReader reader(json, "SearchTerms");
    const JSONValue::Array* list = reader.required("terms").arrayValue();
    // fail has to throw here, as the loop dereferences the pointer.
    if (list == nullptr) reader.fail("terms", "not a list");
    SearchTerms answer;
    for (const JSONValue& element : *list) {
        const std::string* term = element.textValue();
        // One value that is not text rejects the whole answer instead of being skipped.
        if (term == nullptr) reader.fail("terms", "holds a value that is not text");
        answer.terms.push_back(*term);
    }
    return answer;
}

}  // namespace tesselwick
