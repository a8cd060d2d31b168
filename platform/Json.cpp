#include "platform/Json.h"

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

namespace platform {

namespace {

// Documents up to this size reuse the thread's parser and its buffers; a larger one gets a parser
// of its own, so that one big reply does not keep its memory for the life of the thread.
constexpr std::size_t reusedParserCapacity = 8 * 1024 * 1024;

// Builds the owned value from simdjson's document. Recursion is bounded by the nesting limit,
// which the parser has already enforced.
void copyInto(simdjson::dom::element element, nlohmann::json& out) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
        case Type::ARRAY: {
            const simdjson::dom::array array(element.get_array().value_unsafe());
            out = nlohmann::json::array();
            auto& items = out.get_ref<nlohmann::json::array_t&>();
            items.reserve(array.size());
            for (const simdjson::dom::element item : array) copyInto(item, items.emplace_back());
            break;
        }
        case Type::OBJECT: {
            const simdjson::dom::object object(element.get_object().value_unsafe());
            out = nlohmann::json::object();
            auto& members = out.get_ref<nlohmann::json::object_t&>();
            for (const simdjson::dom::key_value_pair member : object) {
                // As nlohmann's own reading does, a repeated name keeps its last value.
                const auto slot = members.emplace_hint(members.end(), std::piecewise_construct,
                                                       std::forward_as_tuple(member.key),
                                                       std::forward_as_tuple());
                copyInto(member.value, slot->second);
            }
            break;
        }
        case Type::STRING:
            out = std::string(element.get_string().value_unsafe());
            break;
        case Type::INT64: {
            // Non-negative integers are unsigned in nlohmann's own reading; keep that.
            const std::int64_t number = element.get_int64().value_unsafe();
            if (number >= 0) {
                out = static_cast<std::uint64_t>(number);
            } else {
                out = number;
            }
            break;
        }
        case Type::UINT64:
            out = element.get_uint64().value_unsafe();
            break;
        case Type::DOUBLE:
            out = element.get_double().value_unsafe();
            break;
        case Type::BOOL:
            out = element.get_bool().value_unsafe();
            break;
        case Type::NULL_VALUE:
            out = nullptr;
            break;
    }
}

// The thread's parser, set to our nesting limit (which it keeps when it grows); null when it
// cannot be allocated.
simdjson::dom::parser* threadParser() {
    thread_local simdjson::dom::parser parser;
    if (parser.max_depth() != std::size_t{maximumJsonNesting} &&
        parser.allocate(64 * 1024, maximumJsonNesting) != simdjson::SUCCESS) {
        return nullptr;
    }
    return &parser;
}

// Nesting depth of the brackets outside strings; stops counting once past the limit.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > maximumJsonNesting) return true;
                break;
            case ']':
            case '}':
                --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

// For the numbers simdjson declines although they are valid JSON, such as an integer beyond 64
// bits, which nlohmann reads as a floating-point number: nlohmann decides, as it always has.
std::optional<nlohmann::json> parseWithNlohmann(std::string_view text) {
    // nlohmann stops at a NUL byte; raw NUL is never part of a JSON text.
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) return std::nullopt;
    if (nestsTooDeep(text)) return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr,
                                                 /*allow_exceptions=*/false,
                                                 /*ignore_comments=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    return simdjson::validate_utf8(bytes.data(), bytes.size());
}

std::optional<nlohmann::json> parseJsonDocument(std::string_view utf8Text) {
    // A byte order mark is no part of a JSON text.
    if (utf8Text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    simdjson::dom::parser ownParser;
    simdjson::dom::parser* parser = threadParser();
    if (!parser || utf8Text.size() > reusedParserCapacity) {
        if (ownParser.allocate(utf8Text.size(), maximumJsonNesting) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        parser = &ownParser;
    }
    // Copied into the parser's padded buffer: simdjson reads a little past the end.
    simdjson::dom::element root;
    const simdjson::error_code error = parser->parse(utf8Text.data(), utf8Text.size()).get(root);
    if (error == simdjson::NUMBER_ERROR || error == simdjson::NUMBER_OUT_OF_RANGE) {
        auto value = parseWithNlohmann(utf8Text);
        if (value && (value->is_object() || value->is_array())) return value;
        return std::nullopt;
    }
    if (error != simdjson::SUCCESS) return std::nullopt;
    if (!root.is_array() && !root.is_object()) return std::nullopt;
    nlohmann::json value;
    copyInto(root, value);
    return value;
}

}  // namespace platform
