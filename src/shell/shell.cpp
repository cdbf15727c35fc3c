#include "shell/shell.h"

#include <array>
#include <cstdio>

namespace quartalo::shell {
namespace {

bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Length of the UTF-8 sequence starting at `s[i]`, or 0 when it is not a
// well-formed one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t utf8_sequence_length(std::string_view s, std::size_t i)
{
    auto const byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char const c = byte(i);
    auto const cont = [&](std::size_t k) { return k < s.size() && (byte(k) & 0xC0) == 0x80; };
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(i + 1) || !cont(i + 2))
            return 0;
        unsigned char const c1 = byte(i + 1);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3))
            return 0;
        unsigned char const c1 = byte(i + 1);
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

}  // namespace

CommandReply Shell::dispatch(std::string_view command, std::string_view args_json) const
{
    if (m_handler) {
        if (auto reply = m_handler(command, args_json))
            return std::move(*reply);
    }
    return fail("Command " + std::string(command) + " not found");
}

EmbeddedFile const* find_file(std::span<const EmbeddedFile> files, std::string_view path)
{
    if (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    for (auto const& file : files) {
        std::string_view candidate = file.path;
        if (!candidate.empty() && candidate.front() == '/')
            candidate.remove_prefix(1);
        if (candidate == path)
            return &file;
    }
    return nullptr;
}

std::string_view content_type_for(std::string_view path)
{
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
        if (ends_with(path, kind.extension))
            return kind.type;
    }
    return "application/octet-stream";
}

bool LinkGate::may_open(std::string_view uri)
{
    bool const armed = m_armed;
    m_armed = false;
    if (!armed)
        return false;
    for (auto const& known : m_known) {
        // The view writes a bare host with its root path ("https://x.example/").
        if (uri == known || (uri.size() == known.size() + 1 && uri.starts_with(known) && uri.back() == '/'))
            return true;
    }
    return false;
}

std::string json_quote(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        unsigned char const c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; ++i; continue;
        case '\\': out += "\\\\"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        case '\b': out += "\\b"; ++i; continue;
        case '\f': out += "\\f"; ++i; continue;
        default: break;
        }
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
            continue;
        }
        std::size_t const n = utf8_sequence_length(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    out += '"';
    return out;
}

std::string with_byte_members(std::string_view args_json, std::span<const ByteMember> members)
{
    if (members.empty())
        return std::string(args_json);
    std::size_t extra = 0;
    for (auto const& m : members)
        extra += m.key.size() + 8 + m.bytes.size() * 4;
    std::string out;
    out.reserve(args_json.size() + extra);
    // The wrapper only takes members out of an object, so the text ends in '}'.
    std::size_t const close = args_json.find_last_of('}');
    if (close == std::string_view::npos)
        return std::string(args_json);
    std::string_view const head = args_json.substr(0, close);
    out.append(head);
    bool empty_object = head.find_last_not_of(" \t\r\n") == head.find('{');
    for (auto const& m : members) {
        if (!empty_object)
            out += ',';
        empty_object = false;
        out += json_quote(m.key);
        out += ":[";
        char digits[4];
        for (std::size_t i = 0; i < m.bytes.size(); ++i) {
            if (i)
                out += ',';
            unsigned v = m.bytes[i];
            std::size_t n = 0;
            if (v >= 100)
                digits[n++] = static_cast<char>('0' + v / 100);
            if (v >= 10)
                digits[n++] = static_cast<char>('0' + v / 10 % 10);
            digits[n++] = static_cast<char>('0' + v % 10);
            out.append(digits, n);
        }
        out += ']';
    }
    out.append(args_json.substr(close));
    return out;
}

std::string reply_json(CommandReply&& reply)
{
    if (reply)
        return std::move(reply).value();
    return json_quote(reply.error());
}

}  // namespace quartalo::shell
