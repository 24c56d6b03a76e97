/*
 * Pins what JSONValue shows to its callers: the text it writes, the values it reads, and how those
 * values compare and hash. Most tests walk a table of cases and compare exact results, so a change
 * in spacing, key order or number form fails here. For decoding, decode() is the reference: the
 * helper expectElementsMatchDecode holds JSONElements, which gives an array's elements one at a
 * time, to the same verdict and the same values. The equality tests check operator== together with
 * std::hash, because equal values must hash alike to serve as keys in unordered containers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Foundation/JSONElements.h"
#include "Foundation/JSONValue.h"

using namespace tesselwick;

namespace {

TEST(JSONValueWriting, WritesCompactSortedJSON) {
    struct Case {
        const char* name;
        JSONValue value;
        std::string expected;
    };
    // The two integer limits guard against a detour through double: 18446744073709551615 has no
    // double of its own and would come out as 18446744073709551616. In the escapes case the text
    // holds a backslash followed by the letter n and then a real newline; the first gets its
    // backslash doubled, the second becomes an escape.
    const Case cases[] = {
        {"integer", JSONValue(3), "3"},
        {"whole double", JSONValue(2.0), "2"},
        {"half", JSONValue(0.5), "0.5"},
        {"negative zero", JSONValue(-0.0), "0"},
        {"shortest double", JSONValue(0.1), "0.1"},
        {"large exponent", JSONValue(1e300), "1e+300"},
        {"uint64 max kept exactly", JSONValue(std::uint64_t(18446744073709551615ULL)), "18446744073709551615"},
        {"int64 min kept exactly", JSONValue(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {"slash unescaped", JSONValue("/Users/a/b.txt"), "\"/Users/a/b.txt\""},
        {"escapes", JSONValue(std::string("q\"b\\n\n\x01", 7)), "\"q\\\"b\\\\n\\n\\u0001\""},
        {"non-ascii as is", JSONValue("Café ✓"), "\"Café ✓\""},
        {"keys sorted at every depth",
         JSONValue::object({{"b", 1}, {"a", JSONValue::array({JSONValue::object({{"y", 1}, {"x", 2}})})}}),
         "{\"a\":[{\"x\":2,\"y\":1}],\"b\":1}"},
        {"literals", JSONValue::array({nullptr, true, false}), "[null,true,false]"},
        {"nan makes the whole document null", JSONValue::array({1, std::nan("")}), "null"},
        {"infinity too", JSONValue::object({{"a", std::numeric_limits<double>::infinity()}}), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.encoded(), c.expected) << c.name;
}

// This is the strict counterpart of encoded(), which turns a document holding a NaN or an infinity
// into the text null. A caller that must tell such a document from a real null needs the throwing
// form.
TEST(JSONValueWriting, EncodedOrThrowRefusesNonFiniteNumbers) {
    EXPECT_THROW(JSONValue::array({-std::numeric_limits<double>::infinity()}).encodedOrThrow(), JSONEncodeError);
    EXPECT_EQ(JSONValue::array({1.5}).encodedOrThrow(), "[1.5]");
}

// The pretty form puts a space on both sides of the colon, unlike the compact one. It has no null
// fallback: a non-finite number throws, as it does in encodedOrThrow().
TEST(JSONValueWriting, PrettyFormIndentsTwoSpacesWithSortedKeys) {
    struct Case {
        const char* name;
        JSONValue value;
        std::string expected;
    };
    const Case cases[] = {
        {"scalar", JSONValue("a/b"), "\"a/b\""},
        {"empty containers stay on one line",
         JSONValue::object({{"l", JSONValue::Array{}}, {"o", JSONValue::Object{}}}),
         "{\n  \"l\" : [],\n  \"o\" : {}\n}"},
        {"nested, keys sorted at every depth",
         JSONValue::object({{"b", JSONValue::array({1, JSONValue::object({{"y", true}, {"x", nullptr}})})},
                            {"a", "http://x/y"}}),
         "{\n"
         "  \"a\" : \"http://x/y\",\n"
         "  \"b\" : [\n"
         "    1,\n"
         "    {\n"
         "      \"x\" : null,\n"
         "      \"y\" : true\n"
         "    }\n"
         "  ]\n"
         "}"},
        {"escapes as the compact form", JSONValue::array({std::string("q\"\n")}), "[\n  \"q\\\"\\n\"\n]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.prettyEncoded(), c.expected) << c.name;
        // Decoding the pretty text must give back the same value, which shows that the added white
        // space is layout only and never ends up inside a string.
        EXPECT_EQ(JSONValue::decode(c.value.prettyEncoded()), c.value) << c.name;
    }
    EXPECT_THROW(JSONValue::object({{"a", std::nan("")}}).prettyEncoded(), JSONEncodeError);
}

// Repeated keys follow the same rule here as in decode(), where the last one also wins, so
// building an object and reading it from text agree.
TEST(JSONValueWriting, LaterKeyOfALiteralWins) {
    EXPECT_EQ(JSONValue::object({{"a", 1}, {"a", 2}}).encoded(), "{\"a\":2}");
}

TEST(JSONValueWriting, OptionalTextAndDate) {
    // An absent text becomes JSON null, while a present but empty one stays a string. The two must
    // not be merged, or a reader could no longer tell "not given" from "given as empty".
    EXPECT_TRUE(JSONValue(std::optional<std::string>()).isNull());
    EXPECT_EQ(JSONValue(std::optional<std::string>("")).stringValue(), "");
    EXPECT_TRUE(JSONValue(std::optional<Date>()).isNull());
    // The raw value of a Date counts from the start of 2001, not from 1970, hence fromUnixTime in
    // the next check. The written text has whole seconds, and the fraction is dropped rather than
    // rounded: 0.75 still gives 00:00:00.
    EXPECT_EQ(JSONValue(std::optional<Date>(Date{0.75})).stringValue(), "2001-01-01T00:00:00Z");
    EXPECT_EQ(JSONValue(std::optional<Date>(Date::fromUnixTime(1700000000))).stringValue(), "2023-11-14T22:13:20Z");
}

TEST(JSONValueReading, AccessorsNeverConvertBetweenKinds) {
    EXPECT_EQ(JSONValue(3.0).intValue(), 3);
    EXPECT_EQ(JSONValue(2.5).intValue(), std::nullopt);
    // A double passes as an integer only if it is whole and its magnitude is below 1e15. So
    // 999999999999999.0 is the largest one accepted, and 1e15 is refused although it is whole and
    // would fit in 64 bits.
    EXPECT_EQ(JSONValue(999999999999999.0).intValue(), 999999999999999);
    EXPECT_EQ(JSONValue(-999999999999999.0).intValue(), -999999999999999);
    EXPECT_EQ(JSONValue(1e15).intValue(), std::nullopt);
    EXPECT_EQ(JSONValue(std::nan("")).intValue(), std::nullopt);
    EXPECT_EQ(JSONValue(1).boolValue(), std::nullopt);
    EXPECT_EQ(JSONValue(true).intValue(), std::nullopt);
    EXPECT_EQ(JSONValue("true").boolValue(), std::nullopt);
    EXPECT_EQ(JSONValue("3").intValue(), std::nullopt);
    // Lookup by key gives a null pointer both for a missing key and for a value that is not an
    // object, so the result has to be tested before it is used.
    EXPECT_EQ(JSONValue::array({1})["a"], nullptr);
    EXPECT_EQ(JSONValue("text")["a"], nullptr);
    EXPECT_EQ(JSONValue::object({{"a", 1}})["b"], nullptr);
    ASSERT_NE(JSONValue::object({{"a", 1}})["a"], nullptr);
}

TEST(JSONValueReading, UInt64ValueIsExactForIntegersAndBoundedForDoubles) {
    EXPECT_EQ(JSONValue::decode("18446744073709551615").uint64Value(), 18446744073709551615ULL);
    // 9007199254740993 is 2^53 + 1, which no double can hold; read through a double it would come
    // back as 9007199254740992. The check therefore proves that whole numbers are decoded as
    // integers.
    EXPECT_EQ(JSONValue::decode("9007199254740993").uint64Value(), 9007199254740993ULL);
    EXPECT_EQ(JSONValue::decode("-1").uint64Value(), std::nullopt);
    EXPECT_EQ(JSONValue(12.0).uint64Value(), 12u);
    EXPECT_EQ(JSONValue(1e30).uint64Value(), std::nullopt);
    EXPECT_EQ(JSONValue(0.5).uint64Value(), std::nullopt);
}

TEST(JSONValueDecoding, TopLevelScalarsAndContainers) {
    EXPECT_EQ(JSONValue::decode("true"), JSONValue(true));
    EXPECT_EQ(JSONValue::decode("1"), JSONValue(1.0));
    EXPECT_EQ(JSONValue::decode("\"1\""), JSONValue("1"));
    EXPECT_EQ(JSONValue::decode(" [ ] ").arrayValue()->size(), 0u);
    EXPECT_EQ(JSONValue::decode("null"), JSONValue());
    EXPECT_EQ(JSONValue::decode("-0.0"), JSONValue(0.0));
    // Underflow and overflow are treated differently: 1e-400 is too small for a double and reads
    // as zero, while 1e400 is among the refused texts of the next test.
    EXPECT_EQ(JSONValue::decode("1e-400"), JSONValue(0.0));
    // The two escapes d83d and de00 are a surrogate pair and must join into one character. Decoded
    // separately they would give two halves that have no valid UTF-8 form.
    EXPECT_EQ(JSONValue::decode("\"\\u00e9\\ud83d\\ude00\\/\"").stringValue(), "é😀/");
    EXPECT_EQ(JSONValue::decode("{\"a\":1,\"a\":2}"), JSONValue::object({{"a", 2}}));
}

TEST(JSONValueDecoding, RejectsMalformedInput) {
    // The last row holds faults in the bytes rather than in the grammar: a lead byte without its
    // continuation, an overlong form of the slash, a surrogate written in UTF-8, and a scalar past
    // U+10FFFF.
    const char* bad[] = {
        "", " ", "nul", "tru", "[1,]", "[1 2]", "{\"a\"}", "{\"a\":1,}", "{a:1}", "01", "1.", ".5",
        "-", "1e", "+1", "\"abc", "\"\\x\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\u12\"", "[1]x",
        "1e400", "NaN", "Infinity", "\"tab\there\"",
        "\"\xC3\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF5\x80\x80\x80\"",
    };
    for (const char* text : bad) EXPECT_THROW(JSONValue::decode(text), JSONDecodeError) << text;
}

TEST(JSONValueDecoding, KeepRawReadsBackBytesThatAreNotUTF8) {
    std::string path = "/data/caf\xe9/\xff\xc3.txt";
    // encoded() passes bytes that are not UTF-8 through unchanged. That keeps a path exact, but
    // the stored text can then be read only with keepRaw, since the default decode() refuses it.
    std::string stored = JSONValue::object({{"path", path}}).encoded();
    EXPECT_THROW(JSONValue::decode(stored), JSONDecodeError);
    JSONValue read = JSONValue::decode(stored, JSONValue::TextBytes::keepRaw);
    EXPECT_EQ(read["path"]->stringValue(), path);
    // Well-formed text and the JSON grammar are unchanged.
    EXPECT_EQ(JSONValue::decode("\"\u00e9\"", JSONValue::TextBytes::keepRaw).stringValue(), "é");
    // keepRaw lifts the check on bytes and nothing else: the trailing comma is still an error.
    EXPECT_THROW(JSONValue::decode("[\"\xff\",]", JSONValue::TextBytes::keepRaw), JSONDecodeError);
}

namespace {

// `levels` arrays or objects, each inside the one before, around `inner`.
std::string nested(int levels, bool objects, const std::string& inner = "") {
    std::string open = objects ? "{\"a\":" : "[";
    std::string close = objects ? "}" : "]";
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    // An object wrapper ends in a colon and needs a value, so an empty inner becomes {}. That adds
    // a level: nested(2, true) is {"a":{"a":{}}}, three deep, while nested(2, false) is [[]], two
    // deep. Callers that want exactly the limit in objects pass limit - 1.
    text += objects && inner.empty() ? "{}" : inner;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

}  // namespace

TEST(JSONValueDecoding, DepthLimitRefusesHostileNesting) {
    const int limit = JSONValue::kMaxDecodeDepth;
    struct Case {
        std::string text;
        bool accepted;
    };
    // The cases sit on both sides of the boundary: a depth equal to the limit is accepted and one
    // more is refused. Arrays and objects share a single count, so limit arrays around one {} are
    // already too deep.
    const Case cases[] = {
        {nested(limit, false), true},
        {nested(limit, false, "1"), true},  // a scalar adds no level
        {nested(limit + 1, false), false},
        {nested(limit - 1, true), true},  // the innermost {} is the last level
        {nested(limit, true), false},
        {nested(limit - 1, false, "{}"), true},
        {nested(limit, false, "{}"), false},
    };
    for (const Case& c : cases) {
        if (c.accepted) {
            // The size stands in for the text in the failure message, because the nested texts are
            // long and differ mainly in their length.
            EXPECT_NO_THROW(JSONValue::decode(c.text)) << c.text.size();
        } else {
            EXPECT_THROW(JSONValue::decode(c.text), JSONDecodeError) << c.text.size();
        }
    }
    // Far beyond the limit must fail cleanly rather than overflow the stack.
    EXPECT_THROW(JSONValue::decode(std::string(1'000'000, '[')), JSONDecodeError);
    EXPECT_THROW(JSONValue::decode(std::string(1'000'000, '{').insert(0, "")), JSONDecodeError);
}

namespace {

// Read one at a time, an array's elements are what decode() reads, and a
// document it refuses is refused before any element is given.
void expectElementsMatchDecode(const std::string& document) {
    // Stays empty when decode() throws, so a refused document and a decoded one can be told apart
    // below.
    std::optional<JSONValue> whole;
    try {
        whole = JSONValue::decode(document);
    } catch (const JSONDecodeError&) {
    }
    // A sound document that is not an array, such as a lone string, has no elements to give, so
    // JSONElements must refuse it as well.
    if (!whole || !whole->arrayValue()) {
        // The braces matter: written as a statement with parentheses, JSONElements(document) would
        // declare a variable named document instead of opening the text.
        EXPECT_THROW(JSONElements{document}, JSONDecodeError);
        return;
    }
    JSONElements elements(document);
    JSONValue::Array read;
    while (std::optional<JSONValue> element = elements.next()) read.push_back(std::move(*element));
    // read is passed without a move because its size is needed on the next line.
    EXPECT_EQ(JSONValue(read), *whole);
    EXPECT_EQ(elements.count(), read.size());
    // Asking again after the end must keep giving nothing, so a caller may call next() once too
    // often.
    EXPECT_EQ(elements.next(), std::nullopt);
}

}  // namespace

TEST(JSONValueDecoding, ElementsOneAtATimeMatchTheWholeDocument) {
    const int limit = JSONValue::kMaxDecodeDepth;
    // The list does not say which documents are sound; the helper asks decode() for that. Both
    // outcomes are covered, with nesting at the limit and one level past it.
    const std::vector<std::string> documents = {
        "[]", " [ ] ", "[1]", "\n[ 1 ,\t\"a\" , {\"k\":[null,true]} , [] ]\r\n", "[[1,2],{\"a\":1,\"a\":2},\"\\u00e9\"]",
        nested(limit, false), nested(limit - 1, true), nested(limit + 1, false), nested(limit, true),
        "[1,]", "[,1]", "[1 2]", "[1", "[1]]", "[1] x", "[\"\xff\"]", "[{\"a\":}]", "[", "",
    };
    for (const std::string& document : documents) {
        // Only the start of the text goes into the trace, since the nested documents are long.
        SCOPED_TRACE(document.substr(0, 40));
        expectElementsMatchDecode(document);
    }
}

// A batch whose first elements are sound and whose fault comes late is
// refused whole when it is opened, before any element is given: a server
// must not run the leading calls of a body it will refuse.
TEST(JSONValueDecoding, ElementsRefuseALateFaultBeforeGivingAnyElement) {
    const int limit = JSONValue::kMaxDecodeDepth;
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"é","arguments":{}}})";
    const std::string sound = "[" + call + "," + call + ",";
    struct Case {
        const char* name;
        std::string rest;  // after two sound elements and their commas
    };
    // The outer array counts as a level too. nested(limit, false) inside it is limit + 1 deep, and
    // so is nested(limit - 1, true), whose innermost {} supplies the missing level.
    const Case cases[] = {
        {"object cut off", "{\"bad"},
        {"object closed by a bracket", "{\"a\":1]"},
        {"key without a colon", "{\"a\" 1}]"},
        {"key not a string", "{a:1}]"},
        {"unknown word", "nul]"},
        {"inner trailing comma", "[1,]]"},
        {"byte that is never UTF-8", "\"\xff\"]"},
        {"overlong UTF-8", "\"\xC0\xAF\"]"},
        {"surrogate written in UTF-8", "\"\xED\xA0\x80\"]"},
        {"UTF-8 past U+10FFFF", "\"\xF4\x90\x80\x80\"]"},
        {"UTF-8 sequence cut short", "\"\xE2\x82\"]"},
        {"unknown escape", "\"\\x\"]"},
        {"unpaired high surrogate", "\"\\ud800\\u0041\"]"},
        {"lone low surrogate", "\"\\udc00\"]"},
        {"control character in a string", "\"tab\there\"]"},
        {"string cut off", "\"abc"},
        {"number beyond a double", "1e400]"},
        {"leading zero", "01]"},
        {"sign alone", "-]"},
        {"arrays nested past the limit", nested(limit, false) + "]"},
        {"objects nested past the limit", nested(limit - 1, true) + "]"},
        {"text after the array", "1] x"},
        {"second closing bracket", "1]]"},
        {"missing comma", "1 2]"},
        {"trailing comma", "1,]"},
        {"cut off after a comma", "1,"},
    };
    for (const Case& c : cases) {
        const std::string body = sound + c.rest;
        // decode() must refuse the body first; otherwise the case would hold no fault and the
        // check on JSONElements would prove nothing. ASSERT ends the test at such a case.
        ASSERT_THROW(JSONValue::decode(body), JSONDecodeError) << c.name;
        EXPECT_THROW(JSONElements{body}, JSONDecodeError) << c.name;
    }
}

// The check when the elements are opened and the reading of each refuse the
// same texts: every cut and every one-byte change of a batch is refused up
// front exactly when decode() refuses it, and else reads to its elements.
TEST(JSONValueDecoding, ElementsAgreeWithDecodeOnEveryChangeOfABatch) {
    // The batch mixes raw and escaped characters, a surrogate pair, literals and empty containers,
    // so that a changed byte can land in many different states of the reader. 18446744073709551616
    // is 2^64, one more than a 64-bit integer can hold.
    const std::string batch =
        "[{\"id\":1,\"text\":\"caf\xC3\xA9 \xF0\x9F\x98\x80 \\\"\\u00e9\\ud83d\\ude00\\n\","
        "\"n\":[-0.5,1e300,18446744073709551616,true,null,false,{}]},[],{\"id\":2}]";
    const char replacements[] = {'"', '\\', ',', ']', '}', ':', '[', '{', 'u',
                                 'e', '0', '9', 'x', ' ', '\x01', '\x80', '\xff'};
    for (std::size_t i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE(i);
        // Cutting at i keeps the first i bytes, from the empty text up to the batch without its
        // closing bracket.
        expectElementsMatchDecode(batch.substr(0, i));
        for (char replacement : replacements) {
            std::string changed = batch;
            changed[i] = replacement;
            // Some changes leave a sound document: turning the id 1 into 9 still decodes. The
            // helper therefore decides for each text whether a refusal or matching elements are
            // expected.
            expectElementsMatchDecode(changed);
        }
    }
}

TEST(JSONValueRoundTrip, EveryKindSurvivesWriteAndRead) {
    JSONValue value = JSONValue::object({
        {"null", nullptr},
        {"bool", false},
        {"int", -42},
        {"fileID", std::uint64_t(18446744073709551000ULL)},
        {"double", 1.0 / 3.0},
        {"tiny", 5e-324},
        {"huge", 1.7976931348623157e308},
        {"text", "line\nbreak \"quoted\" \\ / é"},
        {"array", JSONValue::array({1, "two", JSONValue::array({}), JSONValue::object({})})},
    });
    JSONValue decoded = JSONValue::decode(value.encoded());
    // Equality alone would accept a number that kept its value but changed its written form, so
    // the texts are compared as well at the end.
    EXPECT_EQ(decoded, value);
    EXPECT_EQ(decoded["fileID"]->uint64Value(), 18446744073709551000ULL);
    EXPECT_EQ(decoded["double"]->doubleValue(), 1.0 / 3.0);
    EXPECT_EQ(decoded.encoded(), value.encoded());
}

TEST(JSONValueEquality, FollowsKindsAndNumbersAndHashesAlike) {
    EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
    // NaN differs from itself, as usual for doubles, so a value that contains one does not equal
    // its own copy.
    EXPECT_NE(JSONValue(std::nan("")), JSONValue(std::nan("")));
    EXPECT_NE(JSONValue(1), JSONValue(true));
    EXPECT_NE(JSONValue("1"), JSONValue(1));
    EXPECT_EQ(JSONValue(3), JSONValue(3.0));
    std::hash<JSONValue> hash;
    EXPECT_EQ(hash(JSONValue(0.0)), hash(JSONValue(-0.0)));
    EXPECT_EQ(hash(JSONValue(3)), hash(JSONValue(3.0)));
    // Entry order must not reach the hash, because the two objects are equal.
    EXPECT_EQ(hash(JSONValue::object({{"a", 1}, {"b", 2}})), hash(JSONValue::object({{"b", 2}, {"a", 1}})));
}

// Equal exactly when in the same class: numbers by exact value, whatever
// their form, so equality stays an equivalence and the hash agrees with it.
TEST(JSONValueEquality, NumbersOfEveryFormCompareByExactValue) {
    struct Case {
        JSONValue value;
        // A label for the class of equal values. Two cases must be equal exactly when their labels
        // match; the number itself has no meaning.
        int sameAs;
    };
    const double twoTo53 = 9007199254740992.0, twoTo63 = 9223372036854775808.0;
    // The values sit where a comparison through double goes wrong. 2^53 + 1 would round to 2^53
    // and merge classes 1 and 2, and the largest uint64 would round to 2^64 and merge 6 and 8.
    // Equality would then not be transitive, as two different integers could both equal one
    // double.
    const Case cases[] = {
        {JSONValue(std::int64_t(9007199254740993)), 1},
        {JSONValue(std::uint64_t(9007199254740993)), 1},
        {JSONValue::decode("9007199254740993"), 1},
        {JSONValue(std::int64_t(9007199254740992)), 2},
        {JSONValue(twoTo53), 2},
        {JSONValue::decode("9007199254740992.0"), 2},
        {JSONValue(9007199254740994.0), 3},
        {JSONValue(std::uint64_t(9007199254740994)), 3},
        {JSONValue(std::uint64_t(1) << 63), 4},
        {JSONValue(twoTo63), 4},
        {JSONValue(std::numeric_limits<std::int64_t>::min()), 5},
        {JSONValue(-twoTo63), 5},
        {JSONValue(std::numeric_limits<std::uint64_t>::max()), 6},
        {JSONValue(-1), 7},
        {JSONValue(-1.0), 7},
        {JSONValue(18446744073709551616.0), 8},  // 2^64: beyond every integer
        {JSONValue(0), 9},
        {JSONValue(0.0), 9},
        {JSONValue(-0.0), 9},
        {JSONValue(std::uint64_t(0)), 9},
        {JSONValue(3), 10},
        {JSONValue(3.0), 10},
        {JSONValue(3.5), 11},
        {JSONValue(1e300), 12},
        {JSONValue(true), 13},
        {JSONValue("3"), 14},
        {JSONValue(), 15},
        {JSONValue::array({3}), 16},
        {JSONValue::array({3.0}), 16},
    };
    std::hash<JSONValue> hash;
    for (const Case& a : cases) {
        for (const Case& b : cases) {
            EXPECT_EQ(a.value == b.value, a.sameAs == b.sameAs) << a.value.encoded() << " vs " << b.value.encoded();
            // The hash and the transitivity checks below apply to equal pairs only; different
            // values are allowed to share a hash.
            if (!(a.value == b.value)) continue;
            EXPECT_EQ(hash(a.value), hash(b.value)) << a.value.encoded();
            for (const Case& c : cases) {
                if (b.value == c.value) {
                    EXPECT_EQ(a.value, c.value) << a.value.encoded() << " vs " << c.value.encoded();
                }
            }
        }
    }
    // Integers stay exact through a round trip.
    EXPECT_EQ(JSONValue::decode("9007199254740993").numberValue()->exactInt64(), 9007199254740993);
    EXPECT_EQ(JSONValue::decode(JSONValue(std::numeric_limits<std::uint64_t>::max()).encoded()).uint64Value(),
              std::numeric_limits<std::uint64_t>::max());
}

// Equality of texts ignores how a character is composed, although the bytes differ: C3 A9 against
// 65 CC 81. Two equal values can therefore hold different bytes, so equality must not be taken to
// mean that two file paths are identical.
TEST(JSONValueEquality, CanonicallyEquivalentTextsAreEqual) {
    const std::string composed = "Caf\xC3\xA9";     // é as one scalar
    const std::string decomposed = "Cafe\xCC\x81";  // e + combining acute
    const std::string kelvin = "\xE2\x84\xAA";       // canonically the letter K
    std::hash<JSONValue> hash;
    EXPECT_EQ(JSONValue(composed), JSONValue(decomposed));
    EXPECT_EQ(hash(JSONValue(composed)), hash(JSONValue(decomposed)));
    EXPECT_EQ(JSONValue(kelvin), JSONValue("K"));
    EXPECT_NE(JSONValue("Cafe"), JSONValue(composed));
    EXPECT_NE(JSONValue("a"), JSONValue("A"));

    JSONValue composedKey = JSONValue::object({{composed, 1}, {"b", JSONValue::array({composed})}});
    // This object differs from the one above in entry order, in composition of key and text, and
    // in number form (1.0 for 1), and must still be equal with the same hash.
    JSONValue decomposedKey = JSONValue::object({{"b", JSONValue::array({decomposed})}, {decomposed, 1.0}});
    EXPECT_EQ(composedKey, decomposedKey);
    EXPECT_EQ(hash(composedKey), hash(decomposedKey));
    EXPECT_NE(composedKey, JSONValue::object({{composed, 2}, {"b", JSONValue::array({composed})}}));
    EXPECT_NE(composedKey, JSONValue::object({{"Cafe", 1}, {"b", JSONValue::array({composed})}}));
}

TEST(JSONValueWriting, JSONStringReplacesInvalidUTF8) {
    // Linux file names need not be UTF-8; the text form must still be valid.
    JSONValue value = JSONValue::object({{"path", std::string("/tmp/a\xFF\xC3" "b")}, {"ok", "\xC3\xA9"}});
    // Each bad byte becomes its own U+FFFD (EF BF BD): FF can never occur in UTF-8, and C3 lacks
    // its continuation because b follows. The literal is split before the b, which would otherwise
    // be read as a further hex digit of the escape.
    EXPECT_EQ(value.jsonString(), "{\"ok\":\"\xC3\xA9\",\"path\":\"/tmp/a\xEF\xBF\xBD\xEF\xBF\xBD" "b\"}");
    EXPECT_NO_THROW(JSONValue::decode(value.jsonString()));
}

}  // namespace
