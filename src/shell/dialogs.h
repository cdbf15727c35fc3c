#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/dialog_language.h"

namespace quartalo::shell {

/// What the page asks of the open dialog (`dialog:open`).
struct OpenDialogOptions {
    bool directory = false;
    bool multiple = false;
    std::string title;
    std::string default_path;
    DialogLanguage language = DialogLanguage::french;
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
    /// Bare names of the files the page asks to write beside the chosen one;
    /// save_targets keeps only those the chosen name calls for.
    std::vector<std::string> companions;
    DialogLanguage language = DialogLanguage::french;
};

/// The most companions a save dialog call may name.
inline constexpr std::size_t max_companions = 4;

/// Reads `{ options: {...} }` of a `dialog:open` call; absent members keep their defaults.
/// `language` is "fr" or "ar" exactly; a call without one is French, the
/// page's first language, and any other value is refused: a page that names
/// a language it does not speak is at fault, and a dialog in a language the
/// user did not choose would hide it.
Result<OpenDialogOptions> decode_open_options(std::string_view args_json);

/// Reads `{ options: {...} }` of a `dialog:save` call; absent members keep their defaults.
/// Companions are at most max_companions bare file names, none starting with a dot or holding a ':'.
/// `language` as for the open dialog.
Result<SaveDialogOptions> decode_save_options(std::string_view args_json);

/// Reads `{ language }` of a `dialog:language` call, which names the language
/// of the dialogs the page opens without options (the print dialog); the
/// member is required and read as for the open dialog.
Result<DialogLanguage> decode_language_call(std::string_view args_json);

/// The one companion a chosen file name calls for: the DAS detail
/// "D{YY}S{employer}.TXT" beside the header "D{YY}E{employer}.TXT" (same
/// year, same employer, letters as the header has them); nothing for any
/// other name.
std::optional<std::string> companion_for(std::string_view chosen_name);

/// The files a save may write once the user chose `chosen`: that path, then
/// each asked-for companion that the chosen name calls for (companion_for),
/// in the same folder, joined with the path's separator, each once. A page
/// cannot name any other file beside the chosen one.
std::vector<std::string> save_targets(std::string const& chosen, std::vector<std::string> const& companions);

/// The companions among `targets` (all but the first) that exist already,
/// as files or as links: the user is asked before they are replaced.
std::vector<std::string> existing_companions(std::vector<std::string> const& targets);

/// The question put to the user before existing companions are replaced,
/// naming them, in the language of the save dialog that led to it.
std::string replace_companions_question(std::vector<std::string> const& existing, DialogLanguage language);

/// The dialog's answer as JSON: null when cancelled, the path, or an array of paths when several were asked
/// for.
std::string dialog_answer_json(std::vector<std::string> const& paths, bool multiple);

}  // namespace quartalo::shell
