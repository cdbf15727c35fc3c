#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/arguments.h"
#include "app/write_grants.h"
#include "base/result.h"

namespace quartalo::app {

/// Name of the command that reads a payroll folder.
inline constexpr std::string_view scan_command = "scan_pcpaie_folder";
/// Name of the command that writes a file.
inline constexpr std::string_view write_command = "write_file_bytes";
/// The largest file `write_file_bytes` writes: a pack of the largest employer
/// is a few megabytes, and far larger writes only tie the window up.
inline constexpr std::size_t max_write_bytes = shell::max_byte_member_size;

/// Runs the page's command `command` with its JSON arguments: the reply's JSON text or a failure text;
/// nullopt when the name is not one of the program's commands. `grants` says which files may be written;
/// `byte_members` are the arguments that reached the shell as bytes, apart from the JSON text.
std::optional<Result<std::string>> handle_command(std::string_view command, std::string_view args_json,
                                                  WriteGrants& grants,
                                                  std::span<shell::ByteMember> byte_members = {});

/// `scan_pcpaie_folder`: the ScanResult of the folder `path` as JSON text.
Result<std::string> scan_pcpaie_folder(std::string_view args_json);

/// `write_file_bytes`: writes `data` to the file `path` when `grants` allow it; replies "null".
Result<std::string> write_file_bytes(std::string_view args_json, WriteGrants& grants,
                                     std::span<shell::ByteMember> byte_members = {});

}  // namespace quartalo::app
