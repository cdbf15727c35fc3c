#pragma once

// WebView2Loader.dll, shipped beside quartalo.exe and loaded from there only
// (GCC cannot link the SDK's static loader).

#include <windows.h>

#include "base/result.h"
#include "shell/com_win32.h"

namespace quartalo::shell::win32 {

using CreateEnvironmentFunction =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

/// The loader's entry points, valid while the program runs.
struct WebViewLoader {
    CreateEnvironmentFunction create_environment = nullptr;
};

/// What a start-up failure is about, for the message the user reads.
enum class StartFailure { runtime_missing, window };

/// Loads the loader beside the executable and checks that a WebView2 runtime
/// is installed; the failure text says which is missing.
Result<WebViewLoader> load_webview(StartFailure& kind);

}  // namespace quartalo::shell::win32
