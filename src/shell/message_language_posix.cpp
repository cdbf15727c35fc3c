#include "shell/message_language_posix.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

namespace quartalo::shell {
namespace {

// What LANGUAGE held at start ("" when unset, which gettext reads alike).
std::string& users_language() {
    static std::string value;
    return value;
}

int& open_scopes() {
    static int count = 0;
    return count;
}

void use_language(std::string const& value) {
    // Overwrites the variable in place (prepare_message_language made room).
    setenv("LANGUAGE", value.c_str(), 1);
    // Declares the catalogues changed, so that no earlier look-up is reused.
    textdomain(textdomain(nullptr));
}

}  // namespace

void prepare_message_language() {
    std::setlocale(LC_ALL, "");
    char const* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (messages == nullptr || std::string_view(messages) == "C" || std::string_view(messages) == "POSIX")
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    char const* language = std::getenv("LANGUAGE");
    users_language() = language ? language : "";
    setenv("LANGUAGE", users_language().c_str(), 1);
}

MessageLanguage::MessageLanguage(std::string_view code) {
    ++open_scopes();
    use_language(std::string(code));
}

MessageLanguage::~MessageLanguage() {
    if (--open_scopes() == 0) use_language(users_language());
}

}  // namespace quartalo::shell
