#include "clients/store_location.h"

#include <cstdlib>

namespace quartalo::clients {
namespace {

constexpr std::string_view file_name = "clients.sqlite3";

std::string environment(char const* name) {
    char const* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::string default_store_path(std::string_view application_id) {
#ifdef _WIN32
    // The environment holds it in the local code page only when it fits; the
    // usual profile folders do.
    std::string const base = environment("LOCALAPPDATA");
    if (base.empty()) return {};
    return base + "\\" + std::string(application_id) + "\\" + std::string(file_name);
#else
    std::string base = environment("XDG_DATA_HOME");
    // The XDG base directory rules ignore a relative value.
    if (base.empty() || base.front() != '/') {
        std::string const home = environment("HOME");
        if (home.empty() || home.front() != '/') return {};
        base = home + "/.local/share";
    }
    return base + "/" + std::string(application_id) + "/" + std::string(file_name);
#endif
}

}  // namespace quartalo::clients
