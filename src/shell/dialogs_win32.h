#pragma once

// The page's dialog options as the Windows file dialogs take them, and the
// dialogs themselves (IFileOpenDialog, IFileSaveDialog).

#include <windows.h>
// The headers below need windows.h.
#include <shobjidl.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/dialogs.h"

namespace quartalo::shell::win32 {

/// One entry of the dialog's type list: its name and its patterns ("*.a;*.b").
struct NativeFilter {
    std::wstring name;
    std::wstring patterns;
};

/// Everything one file dialog is set up with.
struct NativeFileDialog {
    bool save = false;
    FILEOPENDIALOGOPTIONS options = 0;
    std::wstring title;
    std::wstring ok_label;
    std::wstring file_name_label;  ///< The label of the name box; empty keeps the system's.
    std::wstring folder;           ///< Where it opens; empty for the system's choice.
    std::wstring file_name;        ///< The proposed name of a save.
    std::wstring default_extension;
    std::vector<NativeFilter> filters;
};

/// The folder picker or file picker the page asked for.
NativeFileDialog native_open_dialog(OpenDialogOptions const& options);

/// The save dialog the page asked for: overwrite prompt, filters, proposed name.
NativeFileDialog native_save_dialog(SaveDialogOptions const& options);

/// The question asked before a save replaces companions that exist already.
struct ReplaceQuestion {
    std::wstring text;
    std::wstring title;
    UINT style = 0;  ///< MessageBoxW's buttons, icon and default button.
};

/// The question naming `existing`, in the save dialog's language, read right
/// to left in Arabic; "cancel" is the default, so that Enter pressed out of
/// habit replaces nothing.
ReplaceQuestion replace_question(std::vector<std::string> const& existing, DialogLanguage language);

/// Asks `question` over `owner`: whether the user agreed to replace.
bool ask_before_replacing(HWND owner, ReplaceQuestion const& question);

/// Shows the dialog over `owner` and waits for the user: the chosen paths in
/// UTF-8, none when cancelled; nothing when the dialog could not be shown.
std::optional<std::vector<std::string>> show_file_dialog(HWND owner, NativeFileDialog const& dialog);

}  // namespace quartalo::shell::win32
