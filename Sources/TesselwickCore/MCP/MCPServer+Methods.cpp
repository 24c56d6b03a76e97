/*
 * Answers a single JSON-RPC message. respond() sorts out invalid messages, notifications and
 * responses, and dispatch() sends the rest to the method's handler. An answer holds either a JSON
 * value still to be encoded or text already encoded, and initialize() adds a session id. Each path
 * must call done, since the exchange that feeds in the messages waits for it before taking the
 * next. The mutex guards the session map and the kept tool list, and is not held while the
 * provider or a callback runs.
 */
#include <algorithm>

#include "Foundation/UUID.h"
#include "MCP/MCPServer.h"

namespace tesselwick {
namespace {

constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;

const JSONValue::Object& emptyObject() {
    // Static, so references handed out by objectOrEmpty() stay valid after it returns.
    static const JSONValue::Object empty;
    return empty;
}

// A value of the wrong kind counts as absent: "params" given as an array reads as no parameters.
const JSONValue::Object& objectOrEmpty(const JSONValue* value) {
    const JSONValue::Object* object = value ? value->objectValue() : nullptr;
    return object ? *object : emptyObject();
}

const JSONValue* member(const JSONValue::Object& object, std::string_view key) {
    auto entry = object.find(key);
    return entry == object.end() ? nullptr : &entry->second;
}

// The members of a message that say what it is, found in one pass over it:
// every message of a batch passes here.
struct Envelope {
    // These point into the message, so an Envelope must not outlive it.
    const JSONValue* jsonrpc = nullptr;
    const JSONValue* id = nullptr;
    const JSONValue* method = nullptr;
    const JSONValue* params = nullptr;
    bool isResponse = false;  // has "result" or "error"

    explicit Envelope(const JSONValue::Object& object) {
        for (const auto& [name, value] : object) {
            const std::string_view key = name;
            if (key == "id") id = &value;
            else if (key == "jsonrpc") jsonrpc = &value;
            else if (key == "method") method = &value;
            else if (key == "params") params = &value;
            else if (key == "result" || key == "error") isResponse = true;
        }
    }
};

}  // namespace

void MCPServer::respond(const JSONValue& message, const MCPClient& client, std::string_view notRun,
                        AnswerCompletion done) {
    const JSONValue::Object* object = message.objectValue();
    // A message that isn't an object yields an envelope with nothing set, and so fails the version
    // check below.
    const Envelope envelope(object ? *object : emptyObject());
    const JSONValue* jsonrpc = envelope.jsonrpc;
    if (!jsonrpc || !jsonrpc->textValue() || *jsonrpc->textValue() != "2.0") {
        done({error(nullptr, kInvalidRequest, "Invalid request"), std::nullopt});
        return;
    }
    const JSONValue* id = envelope.id;
    // Tested before the method, so even a "tools/call" without an id is not run and gets no
    // answer.
    if (!id) return done({});  // a notification
    const JSONValue* method = envelope.method;
    if (!method || !method->textValue()) {
        if (envelope.isResponse) return done({});  // a response to us
        done({error(*id, kInvalidRequest, "Invalid request"), std::nullopt});
        return;
    }
    // Placed after the checks above, so only a request that would have run is told it was not;
    // notifications stay silent and invalid messages get their own error.
    if (!notRun.empty()) return done({std::nullopt, std::nullopt, busyText(*id, notRun)});
    dispatch(*method->textValue(), *id, objectOrEmpty(envelope.params), client, std::move(done));
}

void MCPServer::dispatch(std::string_view method, const JSONValue& id, const JSONValue::Object& params,
                         const MCPClient& client, AnswerCompletion done) {
    if (method == "initialize") return done(initialize(id, params));
    if (method == "ping") return done({std::nullopt, std::nullopt, resultText(id, "{}")});
    if (method == "tools/list") return listTools(id, std::move(done));
    if (method == "tools/call") return callTool(id, params, client, std::move(done));
    done({error(id, kMethodNotFound, "Method not found: " + std::string(method)), std::nullopt});
}

MCPServer::Answer MCPServer::initialize(const JSONValue& id, const JSONValue::Object& params) {
    const JSONValue* info = member(params, "clientInfo");
    const JSONValue* name = info ? (*info)["name"] : nullptr;
    const JSONValue* version = info ? (*info)["version"] : nullptr;
    // Missing client details are no error: the name becomes empty, the version stays unset and a
    // session is opened all the same.
    MCPClient client{name ? name->stringValue().value_or("") : "", version ? version->stringValue() : std::nullopt};
    std::string sessionID = openSession(client);
    // openSession() has released the mutex by now, so the callback may call sessions() without a
    // deadlock.
    if (onConnect_) onConnect_(client);

    // An unsupported or missing version is answered with the first supported one, not with an
    // error.
    std::string_view negotiated = kSupportedVersions.front();
    const JSONValue* requested = member(params, "protocolVersion");
    if (requested && requested->textValue()) {
        auto match = std::find(kSupportedVersions.begin(), kSupportedVersions.end(), *requested->textValue());
        if (match != kSupportedVersions.end()) negotiated = *match;
    }
    JSONValue body = JSONValue::object({
        {"protocolVersion", negotiated},
        {"capabilities", JSONValue::object({{"tools", JSONValue::object({{"listChanged", false}})}})},
        {"serverInfo", JSONValue::object({{"name", name_}, {"title", name_}, {"version", version_}})},
        {"instructions", instructions_},
    });
    return {result(id, std::move(body)), std::move(sessionID)};
}

// Stores the client under a fresh id, even when the request came with a
// session. Past the limit one other session goes: the first in map order.
std::string MCPServer::openSession(const MCPClient& client) {
    std::string sessionID = UUID::random().text();
    std::lock_guard lock(mutex_);
    sessions_[sessionID] = client;
    // Each call adds at most one entry, so removing one is enough to keep the limit. The ids are
    // random, so map order says nothing about age.
    if (sessions_.size() > kMaxSessions) {
        auto victim = sessions_.begin();
        if (victim->first == sessionID) ++victim;
        sessions_.erase(victim);
    }
    return sessionID;
}

void MCPServer::listTools(const JSONValue& id, AnswerCompletion done) {
    std::shared_ptr<const std::string> kept;
    {
        std::lock_guard lock(mutex_);
        // Copying the pointer under the lock keeps the text alive after unlocking, even if another
        // thread replaces toolList_.
        kept = toolList_;
    }
    if (kept) return done({std::nullopt, std::nullopt, resultText(id, *kept)});
    // Called without the lock, so two early requests may both ask the provider; the later store
    // wins. The captured self keeps the server alive until the tools arrive.
    provider_->tools([self = shared_from_this(), id, done = std::move(done)](std::vector<MCPTool> tools) {
        JSONValue::Array entries;
        entries.reserve(tools.size());
        for (const MCPTool& tool : tools) entries.push_back(tool.json());
        JSONValue list = JSONValue::object({{"tools", std::move(entries)}});
        // A list that can change is not kept, so the provider is asked each time.
        if (!self->provider_->toolsAreFixed()) return done({result(id, std::move(list)), std::nullopt});
        std::string encoded;
        try {
            encoded = list.encodedOrThrow();
        } catch (const JSONEncodeError&) {
            // Not kept either; the value goes on as it is, and the exchange meets the same error
            // when it encodes it.
            return done({result(id, std::move(list)), std::nullopt});
        }
        auto text = std::make_shared<const std::string>(std::move(encoded));
        {
            std::lock_guard lock(self->mutex_);
            self->toolList_ = text;
        }
        done({std::nullopt, std::nullopt, resultText(id, *text)});
    });
}

// The keys of result() sort as "id", "jsonrpc", "result"; the id is a
// decoded value, so it always encodes.
std::string MCPServer::resultText(const JSONValue& id, std::string_view encodedResult) {
    std::string text = "{\"id\":";
    // The fixed parts take 33 bytes, which leaves 31 for the id; a longer one only makes the
    // string grow. Id 7 with "{}" gives {"id":7,"jsonrpc":"2.0","result":{}}.
    text.reserve(encodedResult.size() + 64);
    text.append(id.encoded()).append(",\"jsonrpc\":\"2.0\",\"result\":").append(encodedResult).append("}");
    return text;
}

// The keys of error() sort as "error", "id", "jsonrpc".
std::string MCPServer::busyText(const JSONValue& id, std::string_view message) {
    std::string text = R"({"error":{"code":)";
    // The message goes in unescaped, so it must hold no quote, backslash or control character.
    text.append(std::to_string(kBusyCode)).append(R"(,"message":")").append(message).append(R"("},"id":)");
    return text.append(id.encoded()).append(R"(,"jsonrpc":"2.0"})");
}

void MCPServer::callTool(const JSONValue& id, const JSONValue::Object& params, const MCPClient& client,
                         AnswerCompletion done) {
    const JSONValue* name = member(params, "name");
    if (!name || !name->textValue()) {
        done({error(id, kInvalidParams, "Missing tool name"), std::nullopt});
        return;
    }
    // Copied, because the provider may answer after the params are gone.
    std::string toolName = *name->textValue();
    const JSONValue::Object& arguments = objectOrEmpty(member(params, "arguments"));
    provider_->call(toolName, arguments, client,
                    [id, toolName, done = std::move(done)](std::optional<MCPToolResult> answer) {
                        // No result means the provider doesn't know the tool, reported as invalid
                        // params rather than as an unknown method.
                        if (!answer) return done({error(id, kInvalidParams, "Unknown tool: " + toolName), std::nullopt});
                        done({std::nullopt, std::nullopt, resultText(id, answer->encoded())});
                    });
}

}  // namespace tesselwick
