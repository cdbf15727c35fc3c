#include "shell/user_input_win32.h"

namespace quartalo::shell::win32 {
namespace {

UserInputWatch* watching = nullptr;

}  // namespace

KeyAction key_action(DWORD virtual_key, bool control_down, bool injected) {
    if (injected) return KeyAction::none;
    if (virtual_key == VK_RETURN || virtual_key == VK_SPACE) return KeyAction::activate;
    if (virtual_key == 'P' && control_down) return KeyAction::print;
    return KeyAction::none;
}

UserInputWatch::UserInputWatch(HWND window, std::function<void()> acted)
    : m_window(window), m_acted(std::move(acted)) {
    if (watching) return;
    watching = this;
    HINSTANCE const instance = ::GetModuleHandleW(nullptr);
    m_mouse = ::SetWindowsHookExW(WH_MOUSE_LL, on_mouse, instance, 0);
    m_keys = ::SetWindowsHookExW(WH_KEYBOARD_LL, on_key, instance, 0);
}

UserInputWatch::~UserInputWatch() {
    if (m_mouse) ::UnhookWindowsHookEx(m_mouse);
    if (m_keys) ::UnhookWindowsHookEx(m_keys);
    if (watching == this) watching = nullptr;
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
            watching->m_acted();
    }
    return ::CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK UserInputWatch::on_key(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && watching && watching->in_front() && message == WM_KEYDOWN) {
        auto const* key = reinterpret_cast<KBDLLHOOKSTRUCT const*>(data);
        bool const injected = (key->flags & (LLKHF_INJECTED | LLKHF_LOWER_IL_INJECTED)) != 0;
        bool const control = (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
        if (key_action(key->vkCode, control, injected) != KeyAction::none) watching->m_acted();
    }
    return ::CallNextHookEx(nullptr, code, message, data);
}

}  // namespace quartalo::shell::win32
