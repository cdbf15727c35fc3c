#include "app/commands.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/save.h"
#include "pcpaie/scan.h"

namespace quartalo::app {
namespace {

using nlohmann::json;

// ---- Failure texts --------------------------------------------------------

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason)
{
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string missing_key_reason(std::string_view command, std::string_view key)
{
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

Failure not_chosen_failure(std::string_view path)
{
    return fail("Écriture " + std::string(path) + ": ce fichier n'a pas été choisi dans la fenêtre d'enregistrement");
}

constexpr std::string_view k_byte_expectation = "an integer from 0 to 255";
constexpr std::string_view k_malformed_object = "malformed JSON in the argument object";

// ---- The argument object --------------------------------------------------
//
// The object is split into its members without decoding their values, so that
// a pack of a few million byte numbers is read once, by the fast byte decoder,
// and never built into a document tree.

struct Member {
    std::string key;
    std::string_view value;  ///< The member's JSON text, not yet decoded.
};

constexpr std::size_t npos = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view s, std::size_t i)
{
    while (i < s.size() && is_space(s[i]))
        ++i;
    return i;
}

// Past the closing quote of the string opening at s[i], or npos.
std::size_t skip_string(std::string_view s, std::size_t i)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '"')
            return i + 1;
    }
    return npos;
}

// Past the end of the value starting at s[i], or npos when it is cut short.
// Only the nesting is checked here; a value is checked when it is decoded.
std::size_t skip_value(std::string_view s, std::size_t i)
{
    if (i >= s.size())
        return npos;
    if (s[i] == '"')
        return skip_string(s, i);
    if (s[i] == '[' || s[i] == '{') {
        std::size_t depth = 0;
        while (i < s.size()) {
            char const c = s[i];
            if (c == '"') {
                i = skip_string(s, i);
                if (i == npos)
                    return npos;
                continue;
            }
            if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (--depth == 0)
                    return i + 1;
            }
            ++i;
        }
        return npos;
    }
    std::size_t j = i;
    while (j < s.size() && !is_space(s[j]) && s[j] != ',' && s[j] != '}' && s[j] != ']')
        ++j;
    return j == i ? npos : j;
}

std::string describe(json const& value)
{
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case json::value_t::string: return "string " + value.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "unknown value";
    }
}

// The members of the argument object, or the decoder's reason why it is not one.
Result<std::vector<Member>> split_object(std::string_view s)
{
    constexpr std::string_view malformed = k_malformed_object;
    // JSON has no raw NUL anywhere, and the JSON decoder takes one for the end
    // of its input, so a NUL would let what follows it pass unread.
    if (s.find('\0') != npos)
        return fail(std::string(malformed));
    std::size_t i = skip_space(s, 0);
    if (i >= s.size() || s[i] != '{') {
        json const whole = json::parse(s, nullptr, false);
        if (whole.is_discarded())
            return fail(std::string(malformed));
        return fail("invalid type: " + describe(whole) + ", expected a map");
    }
    std::vector<Member> members;
    i = skip_space(s, i + 1);
    if (i < s.size() && s[i] == '}')
        return skip_space(s, i + 1) == s.size() ? Result<std::vector<Member>>(members) : fail(std::string(malformed));
    while (true) {
        if (i >= s.size() || s[i] != '"')
            return fail(std::string(malformed));
        std::size_t const key_end = skip_string(s, i);
        if (key_end == npos)
            return fail(std::string(malformed));
        std::string_view const key_token = s.substr(i, key_end - i);
        // Keys are few and short: each goes through the full decoder, which
        // also refuses raw control characters and invalid UTF-8 in them.
        json const decoded_key = json::parse(key_token, nullptr, false);
        if (decoded_key.is_discarded())
            return fail(std::string(malformed));
        std::string key = decoded_key.get<std::string>();
        i = skip_space(s, key_end);
        if (i >= s.size() || s[i] != ':')
            return fail(std::string(malformed));
        i = skip_space(s, i + 1);
        std::size_t const value_end = skip_value(s, i);
        if (value_end == npos)
            return fail(std::string(malformed));
        members.push_back({std::move(key), s.substr(i, value_end - i)});
        i = skip_space(s, value_end);
        if (i < s.size() && s[i] == ',') {
            i = skip_space(s, i + 1);
            continue;
        }
        if (i < s.size() && s[i] == '}' && skip_space(s, i + 1) == s.size())
            return members;
        return fail(std::string(malformed));
    }
}

/// The argument object of one call, split once, read key by key in the command's order.
class Arguments {
public:
    Arguments(std::string_view command, std::string_view json_text)
        : m_command(command), m_members(split_object(json_text))
    {
        // The split only follows the nesting, so a member's value may still be
        // malformed; one that no key asks for must not slip through either, or
        // a command would run on an argument object that is not JSON.
        if (!m_members)
            return;
        for (auto const& member : *m_members) {
            if (!decode_plain_bytes(member.value, nullptr) && !json::accept(member.value)) {
                m_members = fail(std::string(k_malformed_object));
                return;
            }
        }
    }

    /// The JSON text of `key`, or the bridge's failure text for that key.
    Result<std::string_view> raw(std::string_view key) const
    {
        if (!m_members)
            return fail(invalid_args_text(key, m_command, m_members.error()));
        for (auto const& member : *m_members) {
            if (member.key == key)
                return member.value;
        }
        return fail(invalid_args_text(key, m_command, missing_key_reason(m_command, key)));
    }

    /// The string value of `key`.
    Result<std::string> text(std::string_view key) const
    {
        auto value = raw(key);
        if (!value)
            return value.failure();
        json const decoded = json::parse(*value, nullptr, false);
        if (decoded.is_discarded())
            return fail(invalid_args_text(key, m_command, "malformed JSON value"));
        if (!decoded.is_string())
            return fail(invalid_args_text(key, m_command, "invalid type: " + describe(decoded) + ", expected a string"));
        return decoded.get<std::string>();
    }

    /// The string value of `key`, naming a file or folder: the system would
    /// read a path only up to a NUL, so one holding a NUL is refused.
    Result<std::string> path(std::string_view key) const
    {
        auto value = text(key);
        if (value && value->find('\0') != std::string::npos)
            return fail(invalid_args_text(key, m_command, "invalid value: string holding a NUL character, expected a path"));
        return value;
    }

    /// The byte array of `key`: a JSON array of integers 0 to 255.
    Result<std::vector<std::uint8_t>> bytes(std::string_view key) const
    {
        auto value = raw(key);
        if (!value)
            return value.failure();
        std::vector<std::uint8_t> out;
        if (decode_plain_bytes(*value, &out))
            return out;
        out.clear();
        std::string const reason = decode_any_bytes(*value, out);
        if (!reason.empty())
            return fail(invalid_args_text(key, m_command, reason));
        return out;
    }

private:
    // The form JSON.stringify gives an array of bytes: plain decimal numbers
    // without sign, fraction or exponent. Anything else goes to the slow path,
    // which accepts or names the fault.
    // With no `out`, only says whether the text has that form.
    static bool decode_plain_bytes(std::string_view s, std::vector<std::uint8_t>* out)
    {
        std::size_t i = 0;
        if (s.empty() || s[0] != '[')
            return false;
        if (out)
            out->reserve(s.size() / 2);
        i = skip_space(s, 1);
        if (i < s.size() && s[i] == ']')
            return i + 1 == s.size();
        while (i < s.size()) {
            std::size_t const start = i;
            unsigned value = 0;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 4) {
                value = value * 10 + static_cast<unsigned>(s[i] - '0');
                ++i;
            }
            std::size_t const digits = i - start;
            if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && s[start] == '0'))
                return false;
            if (out)
                out->push_back(static_cast<std::uint8_t>(value));
            i = skip_space(s, i);
            if (i >= s.size())
                return false;
            if (s[i] == ']')
                return i + 1 == s.size();
            if (s[i] != ',')
                return false;
            i = skip_space(s, i + 1);
        }
        return false;
    }

    // Decodes what the fast path refused into `out`, or names the first fault.
    static std::string decode_any_bytes(std::string_view s, std::vector<std::uint8_t>& out)
    {
        json const decoded = json::parse(s, nullptr, false);
        if (decoded.is_discarded())
            return "malformed JSON value";
        if (!decoded.is_array())
            return "invalid type: " + describe(decoded) + ", expected a sequence of integers from 0 to 255";
        std::size_t index = 0;
        for (json const& element : decoded) {
            std::string const at = " at index " + std::to_string(index);
            if (element.is_number_unsigned() || element.is_number_integer()) {
                auto const v = element.get<std::int64_t>();
                if (element.is_number_unsigned() && element.get<std::uint64_t>() > 255)
                    return "invalid value: " + describe(element) + at + ", expected " + std::string(k_byte_expectation);
                if (v < 0 || v > 255)
                    return "invalid value: " + describe(element) + at + ", expected " + std::string(k_byte_expectation);
                out.push_back(static_cast<std::uint8_t>(v));
            } else {
                return "invalid type: " + describe(element) + at + ", expected " + std::string(k_byte_expectation);
            }
            ++index;
        }
        // Every element is a byte after all (written as -0, say): only the
        // spelling was unusual.
        return {};
    }

    std::string_view m_command;
    Result<std::vector<Member>> m_members;
};

}  // namespace

Result<std::string> decode_scan_arguments(std::string_view args_json)
{
    Arguments const args(k_scan_command, args_json);
    return args.path("path");
}

Result<WriteArguments> decode_write_arguments(std::string_view args_json)
{
    Arguments const args(k_write_command, args_json);
    auto path = args.path("path");
    if (!path)
        return path.failure();
    auto data = args.bytes("data");
    if (!data)
        return data.failure();
    return WriteArguments{std::move(path).value(), std::move(data).value()};
}

Result<std::string> scan_pcpaie_folder(std::string_view args_json)
{
    auto path = decode_scan_arguments(args_json);
    if (!path)
        return path.failure();
    auto scan = pcpaie::scan_folder(*path);
    if (!scan)
        return scan.failure();
    return pcpaie::encode_scan_json(*scan);
}

Result<std::string> write_file_bytes(std::string_view args_json, WriteGrants& grants)
{
    auto args = decode_write_arguments(args_json);
    if (!args)
        return args.failure();
    if (!grants.take(args->path))
        return not_chosen_failure(args->path);
    auto written = save_file(args->path, args->data);
    if (!written)
        return written.failure();
    return std::string("null");
}

std::optional<Result<std::string>> handle_command(std::string_view command, std::string_view args_json,
                                                  WriteGrants& grants)
{
    // Names compare whole: one holding a NUL ("write_file_bytes\0") is no command.
    bool const scan = command == k_scan_command;
    if (!scan && command != k_write_command)
        return std::nullopt;
    // The one place where an exception may end: it becomes the call's
    // rejection instead of crossing into the window shell's C callbacks.
    try {
        return scan ? scan_pcpaie_folder(args_json) : write_file_bytes(args_json, grants);
    } catch (std::exception const& e) {
        return Result<std::string>(fail("Erreur interne (" + std::string(command) + "): " + e.what()));
    }
}

}  // namespace quartalo::app
