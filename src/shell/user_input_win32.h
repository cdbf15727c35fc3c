#pragma once

// The user's own clicks and key presses in the window. The page lives in
// the browser's processes, so the window sees no input of its own; the
// system's low-level hooks see what the user did, and script in the page
// cannot make such input.

#include <windows.h>

#include <functional>
#include <utility>

namespace quartalo::shell::win32 {

/// What one key press may start.
enum class KeyAction {
    none,
    activate,  ///< Enter or Space: may press the page's print button.
    print,     ///< Ctrl+P: the page's own print shortcut.
};

/// The action of key `virtual_key` pressed with Ctrl held or not; input
/// that another program sent (`injected`) is no action of the user's.
KeyAction key_action(DWORD virtual_key, bool control_down, bool injected);

/// Tells `acted` of each click and of each key press that may start
/// printing, made by the user while `window` is in front, with the tick
/// count (milliseconds) of the input. The hooks live on a thread of their
/// own, which `acted` runs on: a long command on the window's thread must not
/// slow down the mouse and keyboard of the whole session. One at a time per
/// process; the hooks go when it does.
class UserInputWatch {
public:
    UserInputWatch(HWND window, std::function<void(ULONGLONG)> acted);
    UserInputWatch(UserInputWatch const&) = delete;
    UserInputWatch& operator=(UserInputWatch const&) = delete;
    ~UserInputWatch();

private:
    static LRESULT CALLBACK on_mouse(int code, WPARAM message, LPARAM data);
    static LRESULT CALLBACK on_key(int code, WPARAM message, LPARAM data);
    static DWORD WINAPI run(void* self);
    bool in_front() const;

    HWND m_window;
    std::function<void(ULONGLONG)> m_acted;
    HANDLE m_thread = nullptr;
    DWORD m_thread_id = 0;
};

}  // namespace quartalo::shell::win32
