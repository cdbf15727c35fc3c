#pragma once

// The page's commands on the client file. They take and give JSON like the
// other commands, and reach files only where the user chose them in a dialog.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/write_grants.h"
#include "base/result.h"

namespace quartalo::app {

/// Runs the client-file command `command`; nullopt when the name is not one of them.
/// An export writes only a file `writes` allow; an import reads only one the user opened.
std::optional<Result<std::string>> handle_client_command(std::string_view command, std::string_view args_json,
                                                         WriteGrants& writes);

/// The files the user has just chosen in the open dialog: each may be imported once.
void allow_client_imports(std::vector<std::string> paths);

/// Uses the client file at `path` from the next command on (tests); an empty
/// path goes back to the user's data folder.
void use_client_file_at(std::string path);

}  // namespace quartalo::app
