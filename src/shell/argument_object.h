#pragma once

// The one reader of the JSON argument object a page call carries, for the
// program's commands and the dialogs alike. Header only: the commands build
// without the window shell.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quartalo::shell {

/// The longest argument text read: well above any call the page makes (the
/// long byte arrays travel apart as bytes), and far below what would take
/// the window seconds and gigabytes to parse.
inline constexpr std::size_t max_argument_text = std::size_t{64} << 20;

/// How the argument errors name a JSON value: "string \"x\"", "integer `3`", "sequence", "map"…
inline std::string describe_json_value(nlohmann::json const& value) {
    using nlohmann::json;
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case json::value_t::string:
            return "string " + value.dump();
        case json::value_t::array:
            return "sequence";
        case json::value_t::object:
            return "map";
        default:
            return "unknown value";
    }
}

/// The argument object of a call, or the reason it is none: "malformed JSON
/// in the argument object" (a NUL byte included: JSON has none, and a reader
/// stopping at one would take what came before for the whole),
/// "invalid type: …, expected a map", or a text longer than max_argument_text.
inline Result<nlohmann::json> read_argument_object(std::string_view text) {
    using nlohmann::json;
    if (text.size() > max_argument_text)
        return fail("argument object of " + std::to_string(text.size()) + " bytes, expected at most " +
                    std::to_string(max_argument_text));
    // The whole text is parsed, so a malformed member that no key asks for
    // fails the call too.
    if (text.find('\0') != std::string_view::npos) return fail("malformed JSON in the argument object");
    json object = json::parse(text.begin(), text.end(), nullptr, false);
    if (object.is_discarded()) return fail("malformed JSON in the argument object");
    if (!object.is_object()) return fail("invalid type: " + describe_json_value(object) + ", expected a map");
    return object;
}

}  // namespace quartalo::shell
