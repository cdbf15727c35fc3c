#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/write_grants.h"
#include "base/result.h"

namespace quartalo::app {

/// Name of the command that reads a payroll folder.
inline constexpr std::string_view k_scan_command = "scan_pcpaie_folder";
/// Name of the command that writes a file.
inline constexpr std::string_view k_write_command = "write_file_bytes";

/// Runs the page's command `command` with its JSON arguments: the reply's JSON text or a failure text;
/// nullopt when the name is not one of the program's commands. `grants` says which files may be written.
std::optional<Result<std::string>> handle_command(std::string_view command, std::string_view args_json,
                                                  WriteGrants& grants);

/// `scan_pcpaie_folder`: the ScanResult of the folder `path` as JSON text.
Result<std::string> scan_pcpaie_folder(std::string_view args_json);

/// `write_file_bytes`: writes `data` to the file `path` when `grants` allow it; replies "null".
Result<std::string> write_file_bytes(std::string_view args_json, WriteGrants& grants);

/// The arguments of `write_file_bytes`, decoded.
struct WriteArguments {
    std::string path;
    std::vector<std::uint8_t> data;
};

/// The `path` of a `scan_pcpaie_folder` call, or the call's rejection text; reads nothing.
Result<std::string> decode_scan_arguments(std::string_view args_json);

/// The `path` and `data` of a `write_file_bytes` call, or the call's rejection text; writes nothing.
Result<WriteArguments> decode_write_arguments(std::string_view args_json);

}  // namespace quartalo::app
