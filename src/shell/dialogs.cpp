/*
 * Turns the JSON arguments of the page's dialog calls into checked option structs, works out which
 * files a save may touch, and writes the answer back as JSON. The decoders share small member
 * readers that return a failure text at the first member of the wrong type. After a save dialog,
 * the chosen path and the requested companions go through save_targets, its result through
 * existing_companions, and what that finds through replace_companions_question. Nothing here shows
 * a dialog or writes a file, and no state is kept between calls.
 */
#include "shell/dialogs.h"

#include <set>

#include "base/file.h"
#include "base/strings.h"
#include "shell/argument_object.h"
#include "shell/shell.h"

namespace quartalo::shell {
namespace {

using nlohmann::json;

// The options object of a dialog call, or a failure text. A missing options
// member is an empty one: the page may rely on every default.
Result<json> options_of(std::string_view args_json) {
    auto args = read_argument_object(args_json);
    if (!args) return fail("dialog options: " + args.error());
    auto it = args->find("options");
    // An explicit null counts as a missing member, here and in the member readers below.
    if (it == args->end() || it->is_null()) return json::object();
    if (!it->is_object()) return fail("dialog options: `options` must be an object");
    return std::move(*it);
}

// Absent or null gives an empty string, so a caller can't tell it from an empty text the page
// sent. Any other type is refused, not converted.
Result<std::string> text_member(json const& options, char const* key) {
    auto it = options.find(key);
    if (it == options.end() || it->is_null()) return std::string();
    if (!it->is_string()) return fail(std::string("dialog options: `") + key + "` must be a string");
    return it->get<std::string>();
}

// Absent or null means false; a number or a text such as "true" is refused, not converted.
Result<bool> flag_member(json const& options, char const* key) {
    auto it = options.find(key);
    if (it == options.end() || it->is_null()) return false;
    if (!it->is_boolean()) return fail(std::string("dialog options: `") + key + "` must be a boolean");
    return it->get<bool>();
}

// The language member: French when absent, else one of the page's codes.
Result<DialogLanguage> language_member(json const& options) {
    auto it = options.find("language");
    if (it == options.end() || it->is_null()) return DialogLanguage::french;
    // A value that isn't a string takes the same path as an unknown code, because get_ref may only
    // be asked for the type the value holds.
    std::optional<DialogLanguage> const language =
        it->is_string() ? dialog_language_of(it->get_ref<std::string const&>()) : std::nullopt;
    if (!language) return fail(R"(dialog options: `language` must be "fr" or "ar")");
    return *language;
}

// A name that stays in the folder it is joined to and shows in a listing:
// no separator, no NUL, no ':' (a Windows drive or stream), no leading dot
// (not the folder itself, its parent, nor a hidden file such as .profile).
bool is_plain_file_name(std::string_view name) {
    // The length is given because the text holds a NUL: without it the view would end after ':'
    // and names with a NUL would pass.
    constexpr std::string_view forbidden("/\\:\0", 4);
    return !name.empty() && name.front() != '.' && name.find_first_of(forbidden) == std::string_view::npos;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_letter_or_digit(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// `upper` must be a capital letter. For 'D' the second test compares with 68 - 65 + 97 = 100,
// which is 'd'.
bool same_letter(char c, char upper) {
    return c == upper || c == upper - 'A' + 'a';
}

// The file name at the end of a path, after its last separator.
std::string_view name_of(std::string_view path) {
    // Both separators count on every platform. A path that ends in one gives an empty name, which
    // companion_for refuses.
    std::size_t const separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

// Every member is read and checked before `out` is filled, so the first bad one, in the order read
// here, decides the failure text.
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
    auto language = language_member(*options);
    if (!language) return language.failure();
    out.directory = *directory;
    out.multiple = *multiple;
    out.title = std::move(*title);
    out.default_path = std::move(*default_path);
    out.language = *language;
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
    auto language = language_member(*options);
    if (!language) return language.failure();
    out.title = std::move(*title);
    out.default_path = std::move(*default_path);
    out.language = *language;

    auto filters = options->find("filters");
    if (filters != options->end() && !filters->is_null()) {
        if (!filters->is_array()) return fail("dialog options: `filters` must be an array");
        for (json const& f : *filters) {
            if (!f.is_object()) return fail("dialog options: each filter must be an object");
            auto name = text_member(f, "name");
            if (!name) return name.failure();
            // A filter without a name or without extensions is accepted here with those parts
            // empty; only a wrong type fails the call.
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
        // The limit applies to the list as sent, before duplicates are dropped in save_targets.
        if (companions->size() > max_companions)
            return fail("dialog options: at most " + std::to_string(max_companions) + " `companions`");
        for (json const& c : *companions) {
            // One bad name refuses the whole call instead of being skipped. The type test must
            // come first, since get_ref needs a string.
            if (!c.is_string() || !is_plain_file_name(c.get_ref<std::string const&>()))
                return fail("dialog options: `companions` must be an array of file names");
            out.companions.push_back(c.get<std::string>());
        }
    }
    return out;
}

Result<DialogLanguage> decode_language_call(std::string_view args_json) {
    auto args = read_argument_object(args_json);
    if (!args) return fail("dialog language: " + args.error());
    // Presence is tested first because language_member would quietly turn a missing member into
    // French. Here `language` sits directly in the arguments, not under `options`.
    if (!args->contains("language")) return fail("dialog language: `language` is missing");
    auto language = language_member(*args);
    // The text from language_member is replaced so that the message names this call and not the
    // dialog options.
    if (!language) return fail(R"(dialog language: `language` must be "fr" or "ar")");
    return *language;
}

// Accepts only the exact header pattern and changes one letter. "D24E12345.TXT" has 13 characters,
// so the employer part is 13 - 4 - 4 = 5 long and the result is "D24S12345.TXT".
std::optional<std::string> companion_for(std::string_view chosen_name) {
    // D, two digits of the year, E, the employer's letters and digits, .TXT.
    constexpr std::size_t employer_at = 4;
    constexpr std::string_view extension = ".TXT";
    constexpr std::size_t longest_employer = 32;
    // At least 4 + 1 + 4 = 9 characters. This must precede the subtraction below, which is
    // unsigned and would wrap for a shorter name, and it makes the fixed indexes valid.
    if (chosen_name.size() < employer_at + 1 + extension.size()) return std::nullopt;
    std::size_t const employer_length = chosen_name.size() - employer_at - extension.size();
    if (employer_length > longest_employer) return std::nullopt;
    if (!same_letter(chosen_name[0], 'D') || !is_digit(chosen_name[1]) || !is_digit(chosen_name[2]) ||
        !same_letter(chosen_name[3], 'E'))
        return std::nullopt;
    for (char c : chosen_name.substr(employer_at, employer_length)) {
        if (!is_letter_or_digit(c)) return std::nullopt;
    }
    std::string_view const tail = chosen_name.substr(employer_at + employer_length);
    for (std::size_t i = 0; i < extension.size(); ++i) {
        // The dot at index 0 must match exactly. same_letter works only for letters: for '.' it
        // would compute 46 - 65 + 97 = 78 and accept 'N' as a dot.
        if (tail[i] != extension[i] && !(i > 0 && same_letter(tail[i], extension[i]))) return std::nullopt;
    }
    std::string out(chosen_name);
    // The new letter takes the case of the one it replaces, so "d24e1.txt" gives "d24s1.txt".
    out[3] = chosen_name[3] == 'E' ? 'S' : 's';
    return out;
}

// The chosen path is first in the result, and existing_companions relies on that. At most one
// companion follows, since companion_for gives at most one name.
std::vector<std::string> save_targets(std::string const& chosen, std::vector<std::string> const& companions) {
    std::vector<std::string> targets{chosen};
    std::string_view const name = name_of(chosen);
    auto const allowed = companion_for(name);
    if (!allowed) return targets;
    // The set holds views into `companions` and is compared byte for byte, so the case of the
    // letters counts. A name asked for twice still gives one target.
    std::set<std::string_view> const asked(companions.begin(), companions.end());
    // `name` is the end of `chosen`, so cutting its length leaves the folder with its separator:
    // "/a/D24E1.TXT" gives "/a/" and then "/a/D24S1.TXT".
    if (asked.contains(*allowed)) targets.push_back(chosen.substr(0, chosen.size() - name.size()) + *allowed);
    return targets;
}

std::vector<std::string> existing_companions(std::vector<std::string> const& targets) {
    std::vector<std::string> out;
    // Index 0 is the file the user chose in the dialog, so it is left out of this question.
    for (std::size_t i = 1; i < targets.size(); ++i) {
        base::OsError error = 0;
        base::PathStatus const status = base::path_status(targets[i], error);
        // A path whose status can't be read counts as existing, so the user is asked rather than a
        // file replaced unannounced. A link counts even when its kind is reported as missing.
        if (error != 0 || status.kind != base::FileKind::missing || status.is_link) out.push_back(targets[i]);
    }
    return out;
}

// Only the file names are shown, joined with commas, without their folders. `existing` should not
// be empty, or the sentence would name no file.
std::string replace_companions_question(std::vector<std::string> const& existing, DialogLanguage language) {
    std::string names;
    for (auto const& path : existing) {
        if (!names.empty()) names += ", ";
        names += name_of(path);
    }
    if (language == DialogLanguage::french)
        return "Le fichier " + names +
               " existe déjà à côté du fichier choisi. L'enregistrer remplacera son contenu.";
    // The names stay left to right inside the Arabic sentence.
    return "الملف \u2066" + names + "\u2069 موجود بجانب الملف المختار. سيؤدي الحفظ إلى استبدال محتواه.";
}

std::string dialog_answer_json(std::vector<std::string> const& paths, bool multiple) {
    // An empty list means cancelled and gives null even when `multiple` is set, so the page never
    // gets an empty array.
    if (paths.empty()) return "null";
    std::string out;
    if (!multiple) {
        // Only the first path is reported when a single answer was asked for; any others are
        // dropped.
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
