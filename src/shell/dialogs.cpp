#include "shell/dialogs.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/strings.h"
#include "shell/shell.h"

namespace quartalo::shell {
namespace {

using nlohmann::json;

// The options object of a dialog call, or a failure text. A missing options
// member is an empty one: the page may rely on every default.
Result<json> options_of(std::string_view args_json) {
    json args = json::parse(args_json, nullptr, false);
    if (args.is_discarded()) return fail("dialog options: malformed JSON");
    if (!args.is_object()) return fail("dialog options: expected an object");
    auto it = args.find("options");
    if (it == args.end() || it->is_null()) return json::object();
    if (!it->is_object()) return fail("dialog options: `options` must be an object");
    return std::move(*it);
}

Result<std::string> text_member(json const& options, char const* key) {
    auto it = options.find(key);
    if (it == options.end() || it->is_null()) return std::string();
    if (!it->is_string()) return fail(std::string("dialog options: `") + key + "` must be a string");
    return it->get<std::string>();
}

Result<bool> flag_member(json const& options, char const* key) {
    auto it = options.find(key);
    if (it == options.end() || it->is_null()) return false;
    if (!it->is_boolean()) return fail(std::string("dialog options: `") + key + "` must be a boolean");
    return it->get<bool>();
}

// A name that stays in the folder it is joined to: no separator, no NUL,
// not the folder itself nor its parent.
bool is_bare_file_name(std::string_view name) {
    constexpr std::string_view separators_and_nul("/\\\0", 3);
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(separators_and_nul) == std::string_view::npos;
}

}  // namespace

Result<OpenDialogOptions> decode_open_options(std::string_view args_json) {
    auto options = options_of(args_json);
    if (!options) return options.failure();
    OpenDialogOptions out;
    auto directory = flag_member(*options, "directory");
    if (!directory) return directory.failure();
    auto multiple = flag_member(*options, "multiple");
    if (!multiple) return multiple.failure();
    auto title = text_member(*options, "title");
    if (!title) return title.failure();
    auto default_path = text_member(*options, "defaultPath");
    if (!default_path) return default_path.failure();
    out.directory = *directory;
    out.multiple = *multiple;
    out.title = std::move(*title);
    out.default_path = std::move(*default_path);
    return out;
}

Result<SaveDialogOptions> decode_save_options(std::string_view args_json) {
    auto options = options_of(args_json);
    if (!options) return options.failure();
    SaveDialogOptions out;
    auto title = text_member(*options, "title");
    if (!title) return title.failure();
    auto default_path = text_member(*options, "defaultPath");
    if (!default_path) return default_path.failure();
    out.title = std::move(*title);
    out.default_path = std::move(*default_path);

    auto filters = options->find("filters");
    if (filters != options->end() && !filters->is_null()) {
        if (!filters->is_array()) return fail("dialog options: `filters` must be an array");
        for (json const& f : *filters) {
            if (!f.is_object()) return fail("dialog options: each filter must be an object");
            auto name = text_member(f, "name");
            if (!name) return name.failure();
            FileFilter filter{std::move(*name), {}};
            auto exts = f.find("extensions");
            if (exts != f.end() && !exts->is_null()) {
                if (!exts->is_array())
                    return fail("dialog options: `extensions` must be an array of strings");
                for (json const& e : *exts) {
                    if (!e.is_string())
                        return fail("dialog options: `extensions` must be an array of strings");
                    filter.extensions.push_back(e.get<std::string>());
                }
            }
            out.filters.push_back(std::move(filter));
        }
    }

    auto companions = options->find("companions");
    if (companions != options->end() && !companions->is_null()) {
        if (!companions->is_array())
            return fail("dialog options: `companions` must be an array of file names");
        for (json const& c : *companions) {
            if (!c.is_string() || !is_bare_file_name(c.get_ref<std::string const&>()))
                return fail("dialog options: `companions` must be an array of file names");
            out.companions.push_back(c.get<std::string>());
        }
    }
    return out;
}

std::vector<std::string> save_targets(std::string const& chosen, std::vector<std::string> const& companions) {
    std::vector<std::string> targets{chosen};
    std::size_t const separator = chosen.find_last_of("/\\");
    std::string const folder =
        separator == std::string::npos ? std::string() : chosen.substr(0, separator + 1);
    for (auto const& name : companions) {
        std::string target = folder + name;
        if (std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.push_back(std::move(target));
    }
    return targets;
}

std::string dialog_answer_json(std::vector<std::string> const& paths, bool multiple) {
    if (paths.empty()) return "null";
    std::string out;
    if (!multiple) {
        base::append_json_string(out, paths.front());
        return out;
    }
    out = "[";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i) out += ',';
        base::append_json_string(out, paths[i]);
    }
    return out + "]";
}

}  // namespace quartalo::shell
