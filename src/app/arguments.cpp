/*
 * Turns the JSON argument text of a command call into typed values, or into one rejection text
 * naming the key and the command. An Arguments object parses the text once, in its constructor,
 * and keeps a parse fault until a key is asked for. Its accessors look keys up in the parsed
 * object, except that byte data may come from members passed beside the JSON. The decoders stop at
 * the first failure, so the order of their reads decides which fault is reported.
 */
#include "app/arguments.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/commands.h"
#include "shell/argument_object.h"

namespace quartalo::app {
namespace {

using nlohmann::json;

constexpr std::string_view byte_expectation = "an integer from 0 to 255";

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string too_long_reason(std::size_t length) {
    return "invalid length " + std::to_string(length) + ", expected at most " +
           std::to_string(max_write_bytes) + " bytes";
}

// The bytes of a JSON array of integers 0 to 255, or the first fault.
Result<std::vector<std::uint8_t>> bytes_of(json const& value) {
    if (!value.is_array())
        return fail("invalid type: " + shell::describe_json_value(value) +
                    ", expected a sequence of integers from 0 to 255");
    // Tested before the reserve and the loop, so an oversized array costs no allocation or
    // per-element work here.
    if (value.size() > max_write_bytes) return fail(too_long_reason(value.size()));
    std::vector<std::uint8_t> out;
    out.reserve(value.size());
    for (std::size_t index = 0; index < value.size(); ++index) {
        json const& element = value[index];
        std::string const at = " at index " + std::to_string(index);
        if (!element.is_number_integer())
            return fail("invalid type: " + shell::describe_json_value(element) + at + ", expected " +
                        std::string(byte_expectation));
        // The JSON library holds integers as signed or unsigned. Each is compared in its own type,
        // so no conversion happens before the range test: 256 fails the first branch and -1 the
        // second.
        bool const in_range = element.is_number_unsigned()
                                  ? element.get<std::uint64_t>() <= 255
                                  : element.get<std::int64_t>() >= 0 && element.get<std::int64_t>() <= 255;
        if (!in_range)
            return fail("invalid value: " + shell::describe_json_value(element) + at + ", expected " +
                        std::string(byte_expectation));
        out.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
    }
    return out;
}

/// The argument object of one call, parsed once, read key by key in the command's order.
class Arguments {
public:
    // The command name and the byte members are kept as views, so both must outlive this object.
    Arguments(std::string_view command, std::string_view json_text, std::span<shell::ByteMember> byte_members)
        : m_command(command), m_byte_members(byte_members) {
        auto object = shell::read_argument_object(json_text);
        if (object)
            m_object = std::move(object).value();
        else
            m_fault = object.error();
    }

    /// The string value of `key`.
    Result<std::string> text(std::string_view key) const {
        auto value = member(key);
        if (!value) return value.failure();
        if (!(*value)->is_string())
            return fail(invalid_args_text(
                key, m_command,
                "invalid type: " + shell::describe_json_value(**value) + ", expected a string"));
        return (*value)->get<std::string>();
    }

    /// The string value of `key`, naming a file or folder: the system would
    /// read a path only up to a NUL, so one holding a NUL is refused.
    Result<std::string> path(std::string_view key) const {
        auto value = text(key);
        if (value && value->find('\0') != std::string::npos)
            return fail(invalid_args_text(key, m_command,
                                          "invalid value: string holding a NUL character, expected a path"));
        return value;
    }

    /// The byte array of `key`: the bytes the shell received apart, or a JSON array of integers 0 to 255.
    Result<std::vector<std::uint8_t>> bytes(std::string_view key) {
        // After a parse fault the byte members are left alone and member() reports the fault, so a
        // malformed call never yields its data.
        if (!m_fault) {
            for (auto& member : m_byte_members) {
                if (member.key != key) continue;
                // A non-zero oversized_length refuses the member even when its bytes are empty.
                // The larger of the two lengths goes into the message.
                if (member.oversized_length != 0 || member.bytes.size() > max_write_bytes) {
                    std::size_t const length = std::max(member.oversized_length, member.bytes.size());
                    return fail(invalid_args_text(key, m_command, too_long_reason(length)));
                }
                // Empties the caller's own member, which is why this method is not const and why a
                // key should be read as bytes only once.
                return std::move(member.bytes);
            }
        }
        auto value = member(key);
        if (!value) return value.failure();
        auto decoded = bytes_of(**value);
        if (!decoded) return fail(invalid_args_text(key, m_command, decoded.error()));
        return decoded;
    }

    /// The value of `key`, whatever its type.
    Result<json> any(std::string_view key) const {
        auto value = member(key);
        if (!value) return value.failure();
        return **value;
    }

private:
    // The pointer leads into m_object and is good only while this object lives; text() and any()
    // copy the value before returning it.
    Result<json const*> member(std::string_view key) const {
        // The fault is reported under whichever key is read first, so malformed JSON in a write
        // call is blamed on `path`.
        if (m_fault) return fail(invalid_args_text(key, m_command, *m_fault));
        auto const found = m_object.find(key);
        if (found == m_object.end())
            return fail(invalid_args_text(key, m_command, missing_key_reason(m_command, key)));
        return &*found;
    }

    std::string_view m_command;
    std::span<shell::ByteMember> m_byte_members;
    json m_object;
    // Set only when parsing failed. m_object is then still null, so this must be tested before any
    // lookup.
    std::optional<std::string> m_fault;
};

}  // namespace

Result<std::string> decode_scan_arguments(std::string_view args_json) {
    Arguments const args(scan_command, args_json, {});
    return args.path("path");
}

Result<WriteArguments> decode_write_arguments(std::string_view args_json,
                                              std::span<shell::ByteMember> byte_members) {
    Arguments args(write_command, args_json, byte_members);
    // Read before the data: a call with both arguments wrong gets the text about the path, and the
    // byte members stay unmoved.
    auto path = args.path("path");
    if (!path) return path.failure();
    auto data = args.bytes("data");
    if (!data) return data.failure();
    return WriteArguments{std::move(path).value(), std::move(data).value()};
}

Result<std::vector<nlohmann::json>> decode_argument_values(std::string_view command,
                                                           std::string_view args_json,
                                                           std::span<const std::string_view> keys) {
    Arguments const args(command, args_json, {});
    // Filled in step with `keys`, so the value at index i belongs to the key at index i; callers
    // read it by position.
    std::vector<json> out;
    for (std::string_view key : keys) {
        auto value = args.any(key);
        if (!value) return value.failure();
        out.push_back(std::move(value).value());
    }
    return out;
}

// Gives callers that check types themselves the same wording as the accessors above.
std::string invalid_argument_text(std::string_view key, std::string_view command, nlohmann::json const& value,
                                  std::string_view expected) {
    return invalid_args_text(
        key, command,
        "invalid type: " + shell::describe_json_value(value) + ", expected " + std::string(expected));
}

}  // namespace quartalo::app
