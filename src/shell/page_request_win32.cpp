#include "shell/page_request_win32.h"

namespace quartalo::shell::win32 {

bool is_own_page(std::string_view uri) {
    return uri.starts_with(page_origin);
}

PageAnswer answer_page_request(Config const& config, std::string_view uri) {
    PageAnswer answer;
    if (!is_own_page(uri)) {
        // Nothing but the embedded page is ever fetched: no network, no file.
        answer.status = 403;
        answer.reason = "Forbidden";
        return answer;
    }
    std::string_view path = uri.substr(page_origin.size() - 1);
    path = path.substr(0, path.find_first_of("?#"));
    if (path == "/") path = config.window.page;
    answer.status = 404;
    answer.reason = "Not Found";
    EmbeddedFile const* file = find_file(config.files, path);
    // The Windows build stores the page as it is (it carries no Brotli
    // decoder); a file of another length was stored for another system.
    if (!file || file->compressed.size() != file->size) return answer;
    answer.status = 200;
    answer.reason = "OK";
    std::string_view const type = content_type_for(file->path);
    answer.headers.emplace_back("Content-Type", std::string(type));
    if (type.starts_with("text/html"))
        answer.headers.emplace_back("Content-Security-Policy", config.content_security_policy);
    answer.body = file->compressed;
    return answer;
}

PageAnswer stopped_page_answer(std::string_view html) {
    PageAnswer answer;
    answer.status = 200;
    answer.reason = "OK";
    answer.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
    answer.headers.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    answer.body = {reinterpret_cast<std::uint8_t const*>(html.data()), html.size()};
    return answer;
}

std::string header_text(PageAnswer const& answer) {
    std::string out;
    for (auto const& [name, value] : answer.headers) {
        if (!out.empty()) out += "\r\n";
        out += name + ": " + value;
    }
    return out;
}

}  // namespace quartalo::shell::win32
