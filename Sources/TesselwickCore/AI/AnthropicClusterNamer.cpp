/*
 * Asks the cloud messages API to name a set of groups in one POST. The call checks policy, key and
 * session before it builds anything, then renders the prompt into a JSON body, sends it, and joins
 * the text blocks of the reply for ClusterNamingPrompt to parse. A failure at any stage ends the
 * call with an exception, so the caller gets a list as long as the samples or none.
 */
#include "AI/AnthropicClusterNamer.h"

#include <algorithm>

#include "AI/ClusterNamingError.h"
#include "AI/ClusterNamingPrompt.h"
#include "Foundation/JSONObjectReader.h"

namespace tesselwick {

namespace {

// A key holding a control character could split a header; it is never sent.
bool isUsableKey(const std::string& key) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and count
    // as below 0x20.
    return !key.empty() &&
           std::none_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// One content block of a messages reply; its type is required but not examined.
struct Block {
    std::string type;
    std::optional<std::string> text;
};

// A messages reply with status 200; keys other than "content" are ignored.
struct Reply {
    std::vector<Block> content;

    static Reply decode(const std::string& body) {
        const JSONValue json = JSONValue::decode(body);
        const JSONObjectReader reader(json, "messages reply");
        const JSONValue::Array* blocks = reader.required("content").arrayValue();
        if (blocks == nullptr) reader.fail("content", "not a list");
        Reply reply;
        for (const JSONValue& block : *blocks) {
            const JSONObjectReader blockReader(block, "messages reply block");
            reply.content.push_back({blockReader.text("type"), blockReader.optionalText("text")});
        }
        return reply;
    }

    // The text of every block that has one, in order, joined with nothing between.
    std::string joinedText() const {
        std::string joined;
        // A block without text adds nothing. If no block has text the result is empty, and parse
        // then throws invalidResponse because it finds no braces.
        for (const Block& block : content) joined += block.text.value_or("");
        return joined;
    }
};

}  // namespace

AnthropicClusterNamer::AnthropicClusterNamer(std::string apiKey, std::string model,
                                             std::shared_ptr<HTTPClient> session)
    : apiKey_(std::move(apiKey)), model_(std::move(model)), session_(std::move(session)) {}

HTTPClient::Request AnthropicClusterNamer::request(const std::vector<ClusterSample>& samples,
                                                   const AISharingPolicy& policy) const {
    // The values follow the field order enabled, sendFileNames, sendSnippets, so reordering the
    // struct would silently swap them. The fixed true changes nothing, since name gets here only
    // when sendFileNames is set; excerpts still follow the policy.
    const AISharingPolicy sent{policy.enabled, true, policy.sendSnippets};
    const JSONValue body = JSONValue::object({
        {"model", model_},
        {"max_tokens", maxTokens},
        {"messages", JSONValue::array({JSONValue::object({
                         {"role", "user"},
                         {"content", ClusterNamingPrompt::build(samples, sent)},
                     })})},
    });
    // Also filled by position. maxResponseBytes is not given and keeps its default of 8 MiB.
    return HTTPClient::Request{
        endpoint_,
        {{"x-api-key", apiKey_}, {"anthropic-version", std::string(apiVersion)}, {"content-type", "application/json"}},
        body.jsonString(),
        timeout,
    };
}

ClusterSuggestions AnthropicClusterNamer::name(const std::vector<ClusterSample>& samples,
                                               const AISharingPolicy& policy) const {
    // The policy comes before the key, so a user who turned naming off is told that and not asked
    // for a key.
    if (!policy.allowsRequests()) throw ClusterNamingError::notAllowed();
    if (!isUsableKey(apiKey_)) throw ClusterNamingError::missingKey();
    if (!session_) throw HTTPTransportError("No HTTP session to send the request with.");
    const HTTPClient::Response response = session_->post(request(samples, policy));
    // Tested before the status, because a cut body is no longer complete JSON. An oversized error
    // reply therefore also ends as invalidResponse, not as http.
    if (response.exceededLimit) throw ClusterNamingError::invalidResponse();
    if (response.status != 200) throw ClusterNamingError::http(response.status, response.body);
    return ClusterNamingPrompt::parse(Reply::decode(response.body).joinedText(), samples.size());
}

}  // namespace tesselwick
