/*
 * Turns a failed start into a modal box of bilingual advice, building the text from the failure
 * kind and detail only when standard error leads nowhere.
 */
#include "shell/start_failure_win32.h"

#include "base/win32_text.h"

namespace quartalo::shell::win32 {

std::wstring start_failure_message(StartFailure kind, std::string_view detail) {
    // A detail that does not convert becomes an empty string, so the advice still appears, just
    // with nothing after the colon.
    std::wstring const details = base::win32::wide_path(detail).value_or(std::wstring());
    if (kind == StartFailure::runtime_missing)
        return L"Quartalo ne peut pas démarrer : " + details +
               L".\n\n"
               L"Quartalo a besoin de Microsoft Edge WebView2 Runtime, présent sur Windows 10 et 11 à jour. "
               L"Installez « WebView2 Runtime » (programme d'installation Evergreen) depuis le site de "
               L"Microsoft ou par Windows Update, puis relancez Quartalo.\n\n"
               L"\u062A\u0639\u0630\u0651\u0631 \u062A\u0634\u063A\u064A\u0644 Quartalo. "
               L"\u064A\u062D\u062A\u0627\u062C Quartalo \u0625\u0644\u0649 Microsoft Edge WebView2 Runtime "
               L"\u0627\u0644\u0645\u0648\u062C\u0648\u062F \u0641\u064A Windows 10 \u0648 11 "
               L"\u0627\u0644\u0645\u062D\u062F\u0651\u064E\u062B\u064E\u064A\u0646. "
               L"\u062B\u0628\u0651\u062A WebView2 Runtime (\u0645\u062B\u0628\u0651\u062A Evergreen) "
               L"\u0645\u0646 \u0645\u0648\u0642\u0639 Microsoft \u0623\u0648 \u0639\u0628\u0631 Windows "
               L"Update"
               L"\u060C \u062B\u0645 \u0623\u0639\u062F \u062A\u0634\u063A\u064A\u0644 Quartalo.";
    // Every kind other than runtime_missing ends here, so a new kind gets the restart advice until
    // it has a branch of its own.
    return L"Quartalo ne peut pas démarrer : " + details +
           L".\n\nRelancez Quartalo ; si cela se reproduit, redémarrez Windows.\n\n"
           L"\u062A\u0639\u0630\u0651\u0631 \u062A\u0634\u063A\u064A\u0644 Quartalo. "
           L"\u0623\u0639\u062F \u062A\u0634\u063A\u064A\u0644\u0647\u060C \u0648\u0625\u0646 "
           L"\u062A\u0643\u0631\u0651\u0631 \u0627\u0644\u0623\u0645\u0631 \u0641\u0623\u0639\u062F "
           L"\u062A\u0634\u063A\u064A\u0644 Windows.";
}

bool has_standard_error() {
    HANDLE const error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return false;
    // A non-null handle can still be stale, and GetFileType answers FILE_TYPE_UNKNOWN for it. The
    // NUL device reports a character type, so redirecting there counts as having standard error.
    return ::GetFileType(error) != FILE_TYPE_UNKNOWN;
}

void tell_user(StartFailure kind, std::string_view detail) {
    if (has_standard_error()) return;
    // The box has no owner window, and the call returns only once the user closes it.
    std::wstring const text = start_failure_message(kind, detail);
    ::MessageBoxW(nullptr, text.c_str(), L"Quartalo", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace quartalo::shell::win32
