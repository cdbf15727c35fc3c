// What the Windows window answers its web view, for each kind of address.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/page_request_win32.h"

namespace quartalo::shell::win32 {
namespace {

// These three constants live as long as the program, so the embedded file entries can point at
// their bytes without copying them.
constexpr std::string_view html = "<!doctype html><title>Q</title>";
constexpr std::string_view script = "console.log(1)";
constexpr std::array<std::uint8_t, 3> brotli_stream{0x8b, 0x02, 0x80};

// A view of the text's own bytes, valid only while the storage behind `text` lives.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<std::uint8_t const*>(text.data()), text.size()};
}

// The array is static so that it outlives this call for a Config that refers to it. Each entry
// gives an address path, the stored bytes and the decoded size; the two sizes are equal for a file
// stored as it is, and differ (3 against 40) for the compressed one.
Config page_config() {
    static std::array<EmbeddedFile, 3> const files{{
        {"/index.html", bytes(html), html.size()},
        {"/assets/app-1a2b.js", bytes(script), script.size()},
        // Stored for Linux: a Brotli stream that only decodes to 40 bytes.
        {"/assets/packed.css", brotli_stream, 40},
    }};
    Config config;
    config.window.page = "index.html";
    config.content_security_policy = "default-src 'self'; script-src 'self' 'sha256-x'";
    config.files = files;
    return config;
}

std::string body_of(PageAnswer const& answer) {
    return {reinterpret_cast<char const*>(answer.body.data()), answer.body.size()};
}

// Checks the status, the body and the complete header text, so an unexpected extra header fails as
// well as a missing one.
TEST(PageRequest, ServesEachEmbeddedFileWithItsTypeAndThePolicyOnHtml) {
    Config const config = page_config();
    struct Case {
        std::string_view uri;
        std::string_view body;
        std::string_view type;
        bool policy;
    };
    for (Case const& c : {
             // The bare root is answered with the configured window page, and a query or fragment
             // is ignored when the file is looked up.
             Case{"app://localhost/", html, "text/html; charset=utf-8", true},
             Case{"app://localhost/index.html", html, "text/html; charset=utf-8", true},
             Case{"app://localhost/index.html?lang=ar#restarted", html, "text/html; charset=utf-8", true},
             Case{"app://localhost/assets/app-1a2b.js", script, "text/javascript; charset=utf-8", false},
         }) {
        SCOPED_TRACE(std::string(c.uri));
        PageAnswer const answer = answer_page_request(config, c.uri);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(body_of(answer), c.body);
        std::string expected = "Content-Type: " + std::string(c.type);
        // Header lines are joined by CRLF with none after the last, and the policy is expected on
        // HTML only.
        if (c.policy) expected += "\r\nContent-Security-Policy: " + config.content_security_policy;
        EXPECT_EQ(header_text(answer), expected);
    }
}

TEST(PageRequest, RefusesEveryOtherAddress) {
    Config const config = page_config();
    struct Case {
        std::string_view uri;
        int status;
    };
    for (Case const& c : {
             Case{"app://localhost/missing.js", 404},
             Case{"app://localhost/../index.html", 404},
             Case{"app://localhost/assets/", 404},
             Case{"app://localhost/assets/packed.css", 404},  // not readable by this program
             Case{"app://localhost", 403},
             Case{"app://localhost.example/index.html", 403},
             Case{"app://other/index.html", 403},
             Case{"APP://LOCALHOST/index.html", 403},
             Case{"https://nembra.example/", 403},
             Case{"http://127.0.0.1:8080/index.html", 403},
             Case{"file:///C:/Windows/win.ini", 403},
             Case{"data:text/html,<b>x</b>", 403},
         }) {
        SCOPED_TRACE(std::string(c.uri));
        PageAnswer const answer = answer_page_request(config, c.uri);
        EXPECT_EQ(answer.status, c.status);
        // A refusal carries neither body nor headers, whichever status it has.
        EXPECT_TRUE(answer.body.empty());
        EXPECT_EQ(header_text(answer), "");
    }
}

TEST(PageRequest, OwnPagesAreThoseOfTheOriginOnly) {
    EXPECT_TRUE(is_own_page("app://localhost/index.html#restarted"));
    EXPECT_FALSE(is_own_page("app://localhost"));
    // Here "localhost" is the user part of the address and the host is what follows the "@", so a
    // prefix test without the slash would be fooled.
    EXPECT_FALSE(is_own_page("app://localhost@evil.example/"));
    EXPECT_FALSE(is_own_page("about:blank"));
}

// The notice is a page of the program's own origin (navigation to it is not
// cancelled) that may run no script.
TEST(PageRequest, TheStoppedNoticeIsServedAsAnInertPage) {
    EXPECT_TRUE(is_own_page(stopped_page_uri));
    PageAnswer const answer = stopped_page_answer(html);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(body_of(answer), html);
    // default-src 'none' blocks scripts and every other load; only inline styles are allowed back,
    // so the notice can still be laid out.
    EXPECT_EQ(header_text(answer),
              "Content-Type: text/html; charset=utf-8\r\n"
              "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'");
}

}  // namespace
}  // namespace quartalo::shell::win32
