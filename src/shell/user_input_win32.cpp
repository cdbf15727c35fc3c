/*
 * Reports physical clicks and chosen key presses to a callback through two low-level hooks. The
 * constructor claims one process-wide pointer and starts a thread that installs the hooks and
 * pumps messages. Hook procedures get no context argument, so they find their object through that
 * pointer. The destructor ends the thread before clearing it.
 */
#include "shell/user_input_win32.h"

namespace quartalo::shell::win32 {
namespace {

UserInputWatch* watching = nullptr;

}  // namespace

KeyAction key_action(DWORD virtual_key, bool control_down, bool injected) {
    if (injected) return KeyAction::none;
    if (virtual_key == VK_RETURN || virtual_key == VK_SPACE) return KeyAction::activate;
    // Virtual-key codes for letters equal the capitals, so 'P' matches with or without Shift.
    if (virtual_key == 'P' && control_down) return KeyAction::print;
    return KeyAction::none;
}

UserInputWatch::UserInputWatch(HWND window, std::function<void(ULONGLONG)> acted)
    : m_window(window), m_acted(std::move(acted)) {
    // A second watch made while one lives stays inert: it has no thread, and it does not take over
    // when the first goes.
    if (watching) return;
    // Set before the thread starts, since a hook may fire as soon as it is installed.
    watching = this;
    m_thread = ::CreateThread(nullptr, 0, run, this, 0, &m_thread_id);
    if (!m_thread) watching = nullptr;
}

UserInputWatch::~UserInputWatch() {
    if (m_thread) {
        // Posted again until the thread has a queue to take it.
        while (!::PostThreadMessageW(m_thread_id, WM_QUIT, 0, 0) &&
               ::WaitForSingleObject(m_thread, 10) == WAIT_TIMEOUT) {
        }
        ::WaitForSingleObject(m_thread, INFINITE);
        ::CloseHandle(m_thread);
    }
    // An inert watch must leave the active one's registration alone.
    if (watching == this) watching = nullptr;
}

DWORD WINAPI UserInputWatch::run(void*) {
    HINSTANCE const instance = ::GetModuleHandleW(nullptr);
    HHOOK const mouse = ::SetWindowsHookExW(WH_MOUSE_LL, on_mouse, instance, 0);
    HHOOK const keys = ::SetWindowsHookExW(WH_KEYBOARD_LL, on_key, instance, 0);
    // Windows calls low-level hooks by messaging the thread that installed them, so they need this
    // loop to run. WM_QUIT makes GetMessageW return 0 and ends it.
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    if (mouse) ::UnhookWindowsHookEx(mouse);
    if (keys) ::UnhookWindowsHookEx(keys);
    return 0;
}

bool UserInputWatch::in_front() const {
    return m_window && ::GetForegroundWindow() == m_window;
}

LRESULT CALLBACK UserInputWatch::on_mouse(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && watching && watching->in_front() &&
        (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)) {
        auto const* mouse = reinterpret_cast<MSLLHOOKSTRUCT const*>(data);
        bool const injected = (mouse->flags & (LLMHF_INJECTED | LLMHF_LOWER_IL_INJECTED)) != 0;
        // A click on the window's own frame or on another window over it is not one in the page.
        if (!injected && ::GetAncestor(::WindowFromPoint(mouse->pt), GA_ROOT) == watching->m_window)
            watching->m_acted(::GetTickCount64());
    }
    // Passed on in every case, so the watch never swallows a click.
    return ::CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK UserInputWatch::on_key(int code, WPARAM message, LPARAM data) {
    // Keys pressed with Alt alone arrive as WM_SYSKEYDOWN and are left out. A held key repeats
    // WM_KEYDOWN, so it reports repeatedly.
    if (code == HC_ACTION && watching && watching->in_front() && message == WM_KEYDOWN) {
        auto const* key = reinterpret_cast<KBDLLHOOKSTRUCT const*>(data);
        bool const injected = (key->flags & (LLKHF_INJECTED | LLKHF_LOWER_IL_INJECTED)) != 0;
        bool const control = (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
        if (key_action(key->vkCode, control, injected) != KeyAction::none)
            watching->m_acted(::GetTickCount64());
    }
    return ::CallNextHookEx(nullptr, code, message, data);
}

}  // namespace quartalo::shell::win32
