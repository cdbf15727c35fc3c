#pragma once

// Telling a user who has no console that the program could not start.

#include <windows.h>

#include <string>
#include <string_view>

#include "shell/webview_loader_win32.h"

namespace quartalo::shell::win32 {

/// The message box's text, in French then Arabic: what is missing and how to get it.
std::wstring start_failure_message(StartFailure kind, std::string_view detail);

/// Whether the process writes its standard error somewhere: a console, a
/// pipe or a file. A program started from the Start menu or Explorer has none.
bool has_standard_error();

/// Shows the message box, unless standard error goes somewhere already (a
/// test, a script, a console), where a box nobody sees would block the run.
void tell_user(StartFailure kind, std::string_view detail);

}  // namespace quartalo::shell::win32
