/*
 * Shows the Windows file dialogs and the replace question from the decoded options. The work has
 * two stages: native_open_dialog, native_save_dialog and replace_question translate options into
 * plain structs of wide strings and flags, then show_file_dialog and ask_before_replacing hand
 * those to the system. Text goes from UTF-8 to wide on the way in, and chosen paths come back as
 * UTF-8. COM must be initialised on the thread that calls show_file_dialog.
 */
#include "shell/dialogs_win32.h"

#include <shlobj.h>

#include <algorithm>

#include "base/win32_text.h"
#include "shell/com_win32.h"

namespace quartalo::shell::win32 {
namespace {

// Text that can't be converted becomes empty, which show_file_dialog treats as not set for titles,
// labels, names and folders.
std::wstring wide(std::string const& text) {
    return base::win32::wide_path(text).value_or(std::wstring());
}

// Expects backslashes, so place converts slashes first. "C:\x" and "\\server\share" pass; "C:x"
// doesn't, as it depends on the drive's current folder.
bool is_absolute(std::wstring const& path) {
    bool const drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
                       ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    return drive || path.starts_with(L"\\\\");
}

bool is_folder(std::wstring const& path) {
    DWORD const attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a path that doesn't
    // exist would look like a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Where the dialog opens and the name it proposes, from the page's default
// path: a folder opens as it is, a file opens its folder with its name.
void place(NativeFileDialog& dialog, std::string const& default_path) {
    std::wstring path = wide(default_path);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.empty()) return;
    if (!is_absolute(path)) {
        // A bare name can still be proposed for a save. A relative path with folders in it is
        // ignored, as there is no base to resolve it against.
        if (dialog.save && path.find(L'\\') == std::wstring::npos) dialog.file_name = path;
        return;
    }
    if (is_folder(path)) {
        dialog.folder = path;
        return;
    }
    std::size_t const separator = path.find_last_of(L'\\');
    // The separator stays with the folder, so "C:\a.txt" gives "C:\" and not "C:", which would
    // mean the drive's current folder. An absolute path has a backslash, so the search can't fail.
    dialog.folder = path.substr(0, separator + 1);
    if (dialog.save) dialog.file_name = path.substr(separator + 1);
}

// An extension goes into a pattern list as "*.ext"; one that would change
// the list's meaning (a separator or a wildcard of its own) is left out.
bool is_plain_extension(std::string const& extension) {
    return !extension.empty() && extension.find_first_of(";*?\"<>|\\/: ") == std::string::npos;
}

}  // namespace

NativeFileDialog native_open_dialog(OpenDialogOptions const& options) {
    NativeFileDialog dialog;
    // FOS_FORCEFILESYSTEM limits the choice to items with a real path, which file_system_path
    // needs. FOS_NOCHANGEDIR keeps browsing from changing the process's working directory.
    dialog.options =
        FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST | FOS_DONTADDTORECENT | FOS_NOCHANGEDIR;
    if (options.directory) dialog.options |= FOS_PICKFOLDERS;
    if (options.multiple) dialog.options |= FOS_ALLOWMULTISELECT;
    DialogWords const& words = dialog_words(options.language);
    dialog.title = wide(options.title.empty() ? std::string(words.open_title) : options.title);
    dialog.ok_label = wide(std::string(options.directory ? words.choose : words.open));
    place(dialog, options.default_path);
    return dialog;
}

NativeFileDialog native_save_dialog(SaveDialogOptions const& options) {
    NativeFileDialog dialog;
    dialog.save = true;
    // FOS_OVERWRITEPROMPT covers only the file chosen in the dialog; companions beside it are
    // asked about through replace_question.
    dialog.options = FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN |
                     FOS_DONTADDTORECENT | FOS_NOCHANGEDIR;
    DialogWords const& words = dialog_words(options.language);
    dialog.title = wide(options.title.empty() ? std::string(words.save_title) : options.title);
    dialog.ok_label = wide(std::string(words.save));
    dialog.file_name_label = wide(std::string(words.file_name));
    place(dialog, options.default_path);
    for (auto const& filter : options.filters) {
        std::wstring patterns;
        for (auto const& extension : filter.extensions) {
            if (!is_plain_extension(extension)) continue;
            if (!patterns.empty()) patterns += L';';
            patterns += L"*." + wide(extension);
            // The first usable extension across all filters becomes the default one. A filter with
            // "txt" and "csv" gives the patterns "*.txt;*.csv" and the default "txt".
            if (dialog.default_extension.empty()) dialog.default_extension = wide(extension);
        }
        // A filter left with no usable extension is dropped, since it would have no pattern to
        // match.
        if (!patterns.empty()) dialog.filters.push_back({wide(filter.name), patterns});
    }
    return dialog;
}

ReplaceQuestion replace_question(std::vector<std::string> const& existing, DialogLanguage language) {
    DialogWords const& words = dialog_words(language);
    // MB_DEFBUTTON2 makes Cancel the default button, so pressing Enter by habit doesn't agree to
    // the replacement.
    UINT style = MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2 | MB_SETFOREGROUND;
    if (words.right_to_left) style |= MB_RTLREADING | MB_RIGHT;
    return {wide(replace_companions_question(existing, language)), wide(std::string(words.replace_title)),
            style};
}

bool ask_before_replacing(HWND owner, ReplaceQuestion const& question) {
    // Anything but OK counts as a refusal, including closing the box and a failure to show it,
    // which returns 0.
    return ::MessageBoxW(owner, question.text.c_str(), question.title.c_str(), question.style) == IDOK;
}

namespace {

std::optional<std::string> file_system_path(IShellItem* item) {
    CoString path;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, path.put()))) return std::nullopt;
    return base::win32::utf8_of(path.view());
}

}  // namespace

// Has three outcomes: no value when the dialog failed, an empty list when the user cancelled, and
// otherwise the chosen paths. Callers must keep the first two apart.
std::optional<std::vector<std::string>> show_file_dialog(HWND owner, NativeFileDialog const& dialog) {
    ComRef<IFileDialog> picker;
    CLSID const& kind = dialog.save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
    // Both interfaces derive from IFileDialog, so either one can be held in `picker` and set up by
    // the same calls.
    IID const& face = dialog.save ? __uuidof(IFileSaveDialog) : __uuidof(IFileOpenDialog);
    if (FAILED(::CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, face,
                                  reinterpret_cast<void**>(picker.put()))))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS current = 0;
    picker->GetOptions(&current);
    // The flags are added to the dialog's own defaults instead of replacing them.
    picker->SetOptions(current | dialog.options);
    if (!dialog.title.empty()) picker->SetTitle(dialog.title.c_str());
    if (!dialog.ok_label.empty()) picker->SetOkButtonLabel(dialog.ok_label.c_str());
    if (!dialog.file_name_label.empty()) picker->SetFileNameLabel(dialog.file_name_label.c_str());
    std::vector<COMDLG_FILTERSPEC> specs;
    // The specs only point into the strings of `dialog`, so it must stay unchanged while they are
    // in use.
    for (auto const& filter : dialog.filters) specs.push_back({filter.name.c_str(), filter.patterns.c_str()});
    if (!specs.empty()) picker->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    if (!dialog.default_extension.empty()) picker->SetDefaultExtension(dialog.default_extension.c_str());
    if (!dialog.file_name.empty()) picker->SetFileName(dialog.file_name.c_str());
    if (!dialog.folder.empty()) {
        ComRef<IShellItem> folder;
        // If the folder can't be resolved, for instance because it is gone, the dialog still opens
        // at a place of its own choice.
        if (SUCCEEDED(::SHCreateItemFromParsingName(dialog.folder.c_str(), nullptr, __uuidof(IShellItem),
                                                    reinterpret_cast<void**>(folder.put()))))
            picker->SetFolder(folder.get());
    }
    HRESULT const shown = picker->Show(owner);
    // Show blocks until the dialog closes and reports a cancel as an error code, so this test must
    // come before the general failure test.
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::vector<std::string>{};
    if (FAILED(shown)) return std::nullopt;

    std::vector<std::string> paths;
    if (!dialog.save && (dialog.options & FOS_ALLOWMULTISELECT) != 0) {
        // Several results can be read only through IFileOpenDialog, so the picker is asked for
        // that interface.
        auto open = picker.as<IFileOpenDialog>();
        ComRef<IShellItemArray> items;
        if (!open || FAILED(open->GetResults(items.put()))) return std::nullopt;
        DWORD count = 0;
        items->GetCount(&count);
        for (DWORD i = 0; i < count; ++i) {
            ComRef<IShellItem> item;
            if (FAILED(items->GetItemAt(i, item.put()))) return std::nullopt;
            auto path = file_system_path(item.get());
            // One item without a usable path fails the whole call, so the page never gets part of
            // a selection as if it were complete.
            if (!path) return std::nullopt;
            paths.push_back(std::move(*path));
        }
        return paths;
    }
    ComRef<IShellItem> item;
    if (FAILED(picker->GetResult(item.put()))) return std::nullopt;
    auto path = file_system_path(item.get());
    if (!path) return std::nullopt;
    paths.push_back(std::move(*path));
    return paths;
}

}  // namespace quartalo::shell::win32
