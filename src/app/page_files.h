#pragma once

#include <span>
#include <string_view>

#include "shell/shell.h"

// Defined in the source that the build generates from the page's build output.

namespace quartalo::app {

/// The page's files as built, Brotli-compressed.
std::span<const shell::EmbeddedFile> page_files();

/// The 'sha256-…' sources of the page's inline scripts, separated by spaces.
std::string_view page_script_digests();

/// The application icon in each of its sizes.
std::span<const shell::IconImage> icon_images();

}  // namespace quartalo::app
