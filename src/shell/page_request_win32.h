#pragma once

// How the window answers the requests of its web view on Windows: the
// embedded page under the program's own origin, and nothing else.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/shell.h"

namespace quartalo::shell::win32 {

/// The page's origin, as on Linux.
inline constexpr std::string_view page_origin = "app://localhost/";

/// What one request gets back.
struct PageAnswer {
    int status = 404;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::span<const std::uint8_t> body;  ///< Points into the program's own embedded files.
};

/// Whether `uri` is one of the program's own pages.
bool is_own_page(std::string_view uri);

/// The answer to a request of the web view for `uri`: an embedded file with
/// its content type (and the security policy on HTML), 404 for an unknown
/// path of the page's origin, 403 for any other address.
PageAnswer answer_page_request(Config const& config, std::string_view uri);

/// Where the notice that the page stopped is shown once it died too often.
inline constexpr std::string_view stopped_page_uri = "app://localhost/stopped.html";

/// The answer carrying that notice (`html`, stored in the program), with a
/// policy that lets it run nothing.
PageAnswer stopped_page_answer(std::string_view html);

/// The headers as one text, "Name: value" lines separated by CR LF.
std::string header_text(PageAnswer const& answer);

}  // namespace quartalo::shell::win32
