/*
 * Finds a page file by its path and picks the content type from the extension. Request code calls
 * find_file first, then passes the found entry's path to content_type_for.
 */
#include "shell/embedded_files.h"

#include <array>

namespace quartalo::shell {
namespace {

bool ends_with(std::string_view text, std::string_view tail) {
    // The size test must come first: for a text shorter than the tail the subtraction would wrap
    // and substr would throw.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

EmbeddedFile const* find_file(std::span<const EmbeddedFile> files, std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    for (auto const& file : files) {
        std::string_view candidate = file.path;
        // Both sides lose one leading slash, so "index.html" finds "/index.html".
        if (!candidate.empty() && candidate.front() == '/') candidate.remove_prefix(1);
        if (candidate == path) return &file;
    }
    return nullptr;
}

std::string_view content_type_for(std::string_view path) {
    struct Kind {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr std::array<Kind, 12> kinds{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
    }};
    for (auto const& kind : kinds) {
        // Case counts, so "a.PNG" gets the fallback type; the leading dot keeps ".js" from
        // matching "a.mjs".
        if (ends_with(path, kind.extension)) return kind.type;
    }
    return "application/octet-stream";
}

}  // namespace quartalo::shell
