#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/shell.h"

namespace quartalo::app {

/// The arguments of `write_file_bytes`, decoded.
struct WriteArguments {
    std::string path;
    std::vector<std::uint8_t> data;
};

/// The `path` of a `scan_pcpaie_folder` call, or the call's rejection text; reads nothing.
Result<std::string> decode_scan_arguments(std::string_view args_json);

/// The `path` and `data` of a `write_file_bytes` call, or the call's rejection text; writes nothing.
/// `data` is taken from `byte_members` (moved out) when the shell received it as bytes.
Result<WriteArguments> decode_write_arguments(std::string_view args_json,
                                              std::span<shell::ByteMember> byte_members = {});

/// The values of `keys` in a call's argument object, in that order, under the rules of every
/// command's arguments; the first missing key, or a malformed object, gives the call's rejection text.
Result<std::vector<nlohmann::json>> decode_argument_values(std::string_view command,
                                                           std::string_view args_json,
                                                           std::span<const std::string_view> keys);

/// The rejection text of an argument whose value is not of the `expected` kind.
std::string invalid_argument_text(std::string_view key, std::string_view command, nlohmann::json const& value,
                                  std::string_view expected);

}  // namespace quartalo::app
