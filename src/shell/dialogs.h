#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quartalo::shell {

/// What the page asks of the open dialog (`dialog:open`).
struct OpenDialogOptions {
    bool directory = false;
    bool multiple = false;
    std::string title;
    std::string default_path;
};

/// One named set of extensions offered by the save dialog.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

/// What the page asks of the save dialog (`dialog:save`).
struct SaveDialogOptions {
    std::string title;
    std::string default_path;
    std::vector<FileFilter> filters;
    /// Bare names of the files the page will write beside the chosen one.
    std::vector<std::string> companions;
};

/// Reads `{ options: {...} }` of a `dialog:open` call; absent members keep their defaults.
Result<OpenDialogOptions> decode_open_options(std::string_view args_json);

/// Reads `{ options: {...} }` of a `dialog:save` call; absent members keep their defaults.
Result<SaveDialogOptions> decode_save_options(std::string_view args_json);

/// The files a save may write once the user chose `chosen`: that path, then
/// each companion name in the same folder, joined with the path's separator.
std::vector<std::string> save_targets(std::string const& chosen, std::vector<std::string> const& companions);

/// The dialog's answer as JSON: null when cancelled, the path, or an array of paths when several were asked
/// for.
std::string dialog_answer_json(std::vector<std::string> const& paths, bool multiple);

}  // namespace quartalo::shell
