// The bridge's argument decoding for both commands, on arbitrary text, held
// against a full JSON parser: arguments the decoder accepts must be a well-
// formed object whose members say the same; well-formed arguments of the
// right types must be accepted. Only the decoding runs: no folder is read
// and no file is written.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/commands.h"
#include "fuzz_support.h"

using namespace quartalo;
using nlohmann::json;

namespace {

struct Parsed {
    bool well_formed = false;
    json value;
    std::map<std::string, int> top_keys;  // how often each member name occurs
};

Parsed parse(std::string_view text) {
    Parsed out;
    // The reference parser stops at a NUL byte as if the text ended there;
    // JSON allows no raw NUL anywhere, so such a text is not well-formed.
    if (text.find('\0') != std::string_view::npos) return out;
    auto count_keys = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1) ++out.top_keys[parsed.get<std::string>()];
        return true;
    };
    out.value = json::parse(text, count_keys, false);
    out.well_formed = !out.value.is_discarded();
    return out;
}

// The member `key` when it occurs exactly once in the object.
json const* single_member(Parsed const& p, std::string const& key) {
    if (!p.well_formed || !p.value.is_object()) return nullptr;
    auto const count = p.top_keys.find(key);
    if (count == p.top_keys.end() || count->second != 1) return nullptr;
    return &p.value.at(key);
}

// A string the system could take for a path: one holding a NUL would be cut there.
bool is_path(json const* value) {
    return value && value->is_string() &&
           value->get_ref<std::string const&>().find('\0') == std::string::npos;
}

bool is_byte_array(json const& value) {
    if (!value.is_array()) return false;
    for (json const& element : value) {
        if (element.is_number_unsigned()) {
            if (element.get<std::uint64_t>() > 255) return false;
        } else if (element.is_number_integer()) {
            auto const v = element.get<std::int64_t>();
            if (v < 0 || v > 255) return false;
        } else {
            return false;
        }
    }
    return true;
}

void require(bool condition) {
    if (!condition) std::abort();
}

void check_rejection(std::string const& text, std::string_view command) {
    require(text.starts_with("invalid args `"));
    require(text.find("` for command `" + std::string(command) + "`: ") != std::string::npos);
    require(fuzz::is_valid_utf8(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    Parsed const parsed = parse(text);
    json const* const path = single_member(parsed, "path");
    json const* const bytes = single_member(parsed, "data");

    auto const scan = app::decode_scan_arguments(text);
    if (scan) {
        require(parsed.well_formed && parsed.value.is_object());
        if (path) require(is_path(path) && path->get<std::string>() == *scan);
    } else {
        check_rejection(scan.error(), app::scan_command);
        require(!is_path(path));
    }

    auto const write = app::decode_write_arguments(text);
    if (write) {
        require(parsed.well_formed && parsed.value.is_object());
        if (path) require(is_path(path) && path->get<std::string>() == write->path);
        if (bytes) {
            require(is_byte_array(*bytes) && bytes->size() == write->data.size());
            for (std::size_t i = 0; i < write->data.size(); ++i)
                require((*bytes)[i].get<int>() == write->data[i]);
        }
    } else {
        check_rejection(write.error(), app::write_command);
        require(!(is_path(path) && bytes && is_byte_array(*bytes)));
    }
    return 0;
}
