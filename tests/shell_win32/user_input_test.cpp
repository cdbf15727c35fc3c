// Which of the user's key presses may start the page's print action.

#include <gtest/gtest.h>

#include "shell/user_input_win32.h"

namespace quartalo::shell::win32 {
namespace {

TEST(UserInput, OnlyTheUsersOwnActivatingKeysAndCtrlPCount) {
    struct Case {
        DWORD key;
        bool control;
        bool injected;
        KeyAction action;
    };
    for (Case const& c : {
             Case{VK_RETURN, false, false, KeyAction::activate},
             Case{VK_SPACE, false, false, KeyAction::activate},
             Case{VK_RETURN, true, false, KeyAction::activate},
             Case{'P', true, false, KeyAction::print},
             Case{'P', false, false, KeyAction::none},  // typing a P prints nothing
             Case{'A', true, false, KeyAction::none},
             Case{VK_TAB, false, false, KeyAction::none},
             Case{VK_ESCAPE, false, false, KeyAction::none},
             // Sent by another program (SendInput), not pressed by the user.
             Case{VK_RETURN, false, true, KeyAction::none},
             Case{'P', true, true, KeyAction::none},
         }) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.control ? " with Ctrl" : "")
                                        << (c.injected ? " (injected)" : ""));
        EXPECT_EQ(key_action(c.key, c.control, c.injected), c.action);
    }
}

}  // namespace
}  // namespace quartalo::shell::win32
