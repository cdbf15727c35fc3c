#include "base/find_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/path_text.h"
#include "base/strings.h"

namespace quartalo::base {
namespace {

// "PAIES.DTA en double : le dossier contient PAIES.DTA et paies.dta, ..."
std::string several_files_text(std::string_view name, std::vector<std::string> names) {
    // Sorted, so that the text does not depend on the order the system lists them in.
    std::sort(names.begin(), names.end());
    std::string text(name);
    text += " en double : le dossier contient ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " et " : ", ";
        text += names[i];
    }
    text += ", dont les noms ne diffèrent que par la casse des lettres. Gardez-en un seul.";
    return text;
}

}  // namespace

Result<std::optional<std::string>> find_file_in_folder(std::string_view folder, std::string_view name) {
    namespace fs = std::filesystem;
    // A bare file name has no parent folder: it lies in the current one.
    fs::path const folder_path = folder.empty() ? fs::path(".") : path_from_text(folder);
    std::error_code ec;
    fs::directory_iterator it(folder_path, ec);
    // A folder that cannot be listed simply holds no such file.
    if (ec) return std::optional<std::string>();
    std::vector<std::string> found;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::optional<std::string>();
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec) || type_ec) continue;
        std::string entry_name = path_text(it->path().filename());
        if (answers_to_name(entry_name, name)) found.push_back(std::move(entry_name));
    }
    if (found.empty()) return std::optional<std::string>();
    if (found.size() > 1) return fail(several_files_text(name, std::move(found)));
    return std::optional<std::string>(path_text(path_from_text(folder) / path_from_text(found.front())));
}

}  // namespace quartalo::base
