#pragma once

// The page's calls as they cross chrome.webview.postMessage, and the replies
// that go back through PostWebMessageAsJson. The JSON is the same as on
// Linux: the arguments as JSON text, long byte arrays apart as Base64.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/reply.h"
#include "shell/shell.h"

namespace quartalo::shell::win32 {

/// One call of the page: `{ id, cmd, args, bytes }`.
struct WebCall {
    std::uint64_t id = 0;
    std::string command;
    std::string args_json;
    std::vector<ByteMember> byte_members;
};

/// Reads a call from the message's JSON text; fails on any other shape.
Result<WebCall> decode_web_call(std::string_view message_json);

/// The bytes of standard Base64 text (padding optional); nothing when the text is not Base64.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

/// Put in place of window.print() before the page's own scripts run: the
/// window decides whether printing may start, and the page's print action
/// or any other script asks it the same way. Fixed on the window object so
/// that no script can put the browser's own back.
inline constexpr wchar_t print_request_script[] =
    L"Object.defineProperty(window, 'print', { configurable: false, writable: false, enumerable: true,"
    L" value: function print() { window.chrome.webview.postMessage({ print: true }); } });";

/// Whether the message is the page's request to print, `{"print":true}`.
bool is_print_request(std::string_view message_json);

/// The reply to call `id`: `{"id":…,"ok":…,"value":…}`, the value being the
/// command's JSON or its failure text as a JSON string.
std::string web_reply_json(std::uint64_t id, CommandReply&& reply);

}  // namespace quartalo::shell::win32
