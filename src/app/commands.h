#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quartalo::app {

/// Name of the command that reads a payroll folder.
inline constexpr std::string_view k_scan_command = "scan_pcpaie_folder";
/// Name of the command that writes a file.
inline constexpr std::string_view k_write_command = "write_file_bytes";

/// Runs the page's command `command` with its JSON arguments: the reply's JSON text or a failure text;
/// nullopt when the name is not one of the program's commands.
std::optional<Result<std::string>> handle_command(std::string_view command, std::string_view args_json);

/// `scan_pcpaie_folder`: the ScanResult of the folder `path` as JSON text.
Result<std::string> scan_pcpaie_folder(std::string_view args_json);

/// `write_file_bytes`: writes `data` to the file `path`; replies "null".
Result<std::string> write_file_bytes(std::string_view args_json);

/// The arguments of `write_file_bytes`, decoded.
struct WriteArguments {
    std::string path;
    std::vector<std::uint8_t> data;
};

/// The `path` of a `scan_pcpaie_folder` call, or the call's rejection text; reads nothing.
Result<std::string> decode_scan_arguments(std::string_view args_json);

/// The `path` and `data` of a `write_file_bytes` call, or the call's rejection text; writes nothing.
Result<WriteArguments> decode_write_arguments(std::string_view args_json);

/// Creates or truncates the file at `path` and writes all of `bytes` in place.
Result<void> write_file(std::string const& path, std::span<const std::uint8_t> bytes);

}  // namespace quartalo::app
