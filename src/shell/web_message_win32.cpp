/*
 * Turns the JSON text a page posts into a typed call, and the command's outcome back into JSON
 * text. A message goes through decode_web_call, which gives every malformed shape the same failure
 * text and decodes long byte arrays with decode_base64; web_reply_json then answers under the same
 * id. The print request is a separate shape with no id, told apart by is_print_request. No state
 * is kept between messages.
 */
#include "shell/web_message_win32.h"

#include <nlohmann/json.hpp>

namespace quartalo::shell::win32 {
namespace {

// The page numbers its calls from 1; a larger id than a double holds exactly
// could not be matched with its reply.
constexpr std::uint64_t largest_id = std::uint64_t{1} << 53;

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // A last group of one character holds only six bits, too few for a byte; two or three left
    // over give one or two bytes.
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        int const value = base64_value(c);
        if (value < 0) return std::nullopt;
        // Old bits may run off the top of the unsigned buffer, since at most the 12 lowest are
        // read. "QQ" gives 16 * 64 + 16 = 1040 with 12 bits held; shifting right by 4 yields 65,
        // the letter A.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFFu));
        }
    }
    return out;
}

Result<WebCall> decode_web_call(std::string_view message_json) {
    auto const message = nlohmann::json::parse(message_json, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return fail("invalid invoke message");
    auto const id = message.find("id");
    auto const cmd = message.find("cmd");
    auto const args = message.find("args");
    if (id == message.end() || !id->is_number_unsigned() || cmd == message.end() || !cmd->is_string() ||
        args == message.end() || !args->is_string())
        return fail("invalid invoke message");
    WebCall call;
    call.id = id->get<std::uint64_t>();
    if (call.id == 0 || call.id > largest_id) return fail("invalid invoke message");
    call.command = cmd->get<std::string>();
    call.args_json = args->get<std::string>();
    if (auto const bytes = message.find("bytes"); bytes != message.end()) {
        if (!bytes->is_object()) return fail("invalid invoke message");
        for (auto const& [key, value] : bytes->items()) {
            if (!value.is_string()) return fail("invalid invoke message");
            std::string const& text = value.get_ref<std::string const&>();
            // Four Base64 characters carry three bytes: a member longer than
            // the bound is refused by the command without being decoded.
            if (text.size() / 4 * 3 > max_byte_member_size + 3) {
                // The count ignores padding, so 4 bytes spelt in 8 characters count as 6; the
                // slack of 3 lets such near cases be decoded.
                call.byte_members.push_back({key, {}, text.size() / 4 * 3});
                continue;
            }
            auto decoded = decode_base64(text);
            if (!decoded) return fail("invalid invoke message");
            call.byte_members.push_back({key, std::move(*decoded), 0});
        }
    }
    return call;
}

bool is_print_request(std::string_view message_json) {
    auto const message = nlohmann::json::parse(message_json, nullptr, false);
    // The size test keeps a message with further members from counting as a print request.
    // contains comes before the lookup because operator[] on a const object needs the key to
    // exist.
    return message.is_object() && message.size() == 1 && message.contains("print") &&
           message["print"] == true;
}

std::string web_reply_json(std::uint64_t id, CommandReply&& reply) {
    // Taken before reply is handed over as an rvalue, which may leave it changed.
    bool const ok = reply.has_value();
    std::string const value = reply_json(std::move(reply));
    std::string out;
    out.reserve(value.size() + 48);
    out += "{\"id\":";
    out += std::to_string(id);
    out += ok ? ",\"ok\":true,\"value\":" : ",\"ok\":false,\"value\":";
    out += value;
    out += '}';
    return out;
}

}  // namespace quartalo::shell::win32
