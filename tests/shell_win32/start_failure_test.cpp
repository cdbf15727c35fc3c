// What a user without a console is told when the program cannot start.

#include <gtest/gtest.h>

#include "shell/start_failure_win32.h"

namespace quartalo::shell::win32 {
namespace {

bool has_arabic(std::wstring const& text) {
    for (wchar_t c : text)
        if (c >= 0x0600 && c <= 0x06FF) return true;
    return false;
}

TEST(StartFailure, TheMessageSaysWhatIsMissingInBothLanguages) {
    std::wstring const missing = start_failure_message(
        StartFailure::runtime_missing, "le runtime Microsoft Edge WebView2 n'est pas installé");
    EXPECT_NE(missing.find(L"le runtime Microsoft Edge WebView2 n'est pas installé"), std::wstring::npos);
    EXPECT_NE(missing.find(L"Evergreen"), std::wstring::npos);
    EXPECT_NE(missing.find(L"Windows Update"), std::wstring::npos);
    EXPECT_TRUE(has_arabic(missing));

    std::wstring const window = start_failure_message(StartFailure::window, "impossible de créer la fenêtre");
    EXPECT_NE(window.find(L"impossible de créer la fenêtre"), std::wstring::npos);
    EXPECT_EQ(window.find(L"Evergreen"), std::wstring::npos);
    EXPECT_TRUE(has_arabic(window));
}

// The suites run with standard error captured, as every scripted start is:
// that is when the message box must stay shut.
TEST(StartFailure, ACapturedStandardErrorCounts) {
    EXPECT_TRUE(has_standard_error());
}

}  // namespace
}  // namespace quartalo::shell::win32
