/*
 * Loads WebView2Loader.dll from the running program's folder, looks up two of its functions, and
 * uses one to ask whether a WebView2 runtime is present before handing the other to the caller.
 * Each step returns its own failure text, and kind tells the caller what a failure is about.
 */
#include "shell/webview_loader_win32.h"

#include <string>

#include "base/win32_text.h"
#include "shell/com_win32.h"

namespace quartalo::shell::win32 {
namespace {

using VersionFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

// The folder of the running program, with its separator.
std::wstring program_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD const length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A result equal to the buffer size means the path was cut short, so the buffer doubles
        // (260, 520, 1040) until the length fits below it.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::string hresult_text(HRESULT result) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(result));
    return buffer;
}

}  // namespace

Result<WebViewLoader> load_webview(StartFailure& kind) {
    // Set first so that each failure return below reports a missing runtime; it changes to window
    // only once every check has passed.
    kind = StartFailure::runtime_missing;
    // By its full path: a DLL of that name in the current folder or on PATH
    // is never the one loaded.
    std::wstring const path = program_folder() + L"WebView2Loader.dll";
    HMODULE const module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return fail("WebView2Loader.dll est introuvable à côté de quartalo.exe (" +
                    base::win32::utf8_of(path) + ")");
    WebViewLoader loader;
    // The module is not freed, so this pointer stays valid after the function returns.
    loader.create_environment = reinterpret_cast<CreateEnvironmentFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
    auto const version = reinterpret_cast<VersionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
    if (!loader.create_environment || !version)
        return fail("WebView2Loader.dll ne contient pas les fonctions attendues");
    CoString found;
    HRESULT const asked = version(nullptr, found.put());
    // A call that succeeds with an empty version counts as no runtime too, but then no error code
    // is appended.
    if (FAILED(asked) || found.view().empty())
        return fail("le runtime Microsoft Edge WebView2 n'est pas installé" +
                    (FAILED(asked) ? " (" + hresult_text(asked) + ")" : std::string()));
    kind = StartFailure::window;
    return loader;
}

}  // namespace quartalo::shell::win32
