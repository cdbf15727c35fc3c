#pragma once

#include <string>
#include <string_view>

namespace quartalo::clients {

/// Where the client file lives: in the user's own data folder, under the
/// application identifier (`$XDG_DATA_HOME/{id}/`, else `~/.local/share/{id}/`;
/// `%LOCALAPPDATA%\{id}\` on Windows). Empty when the system names no such folder.
std::string default_store_path(std::string_view application_id);

}  // namespace quartalo::clients
