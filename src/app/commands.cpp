#include "app/commands.h"

#include <exception>

#include "app/client_commands.h"
#include "app/save.h"
#include "pcpaie/scan.h"
#include "pcpaie/scan_json.h"

namespace quartalo::app {
namespace {

Failure not_chosen_failure(std::string_view path) {
    return fail("Écriture " + std::string(path) +
                ": ce fichier n'a pas été choisi dans la fenêtre d'enregistrement");
}

}  // namespace

Result<std::string> scan_pcpaie_folder(std::string_view args_json) {
    auto path = decode_scan_arguments(args_json);
    if (!path) return path.failure();
    auto scan = pcpaie::scan_folder(*path);
    if (!scan) return scan.failure();
    return pcpaie::encode_scan_json(*scan);
}

Result<std::string> write_file_bytes(std::string_view args_json, WriteGrants& grants,
                                     std::span<shell::ByteMember> byte_members) {
    auto args = decode_write_arguments(args_json, byte_members);
    if (!args) return args.failure();
    auto const role = grants.take(args->path);
    if (!role) return not_chosen_failure(args->path);
    // The files of one save are written only once each of them can be: a
    // detail refused after its header was written would leave a new header
    // beside an old detail.
    for (auto const& [other, other_role] : grants.pending()) {
        auto usable = check_save_target(other, other_role);
        if (!usable) {
            grants.allow_only({});
            return usable.failure();
        }
    }
    auto written = save_file(args->path, args->data, *role);
    if (!written) return written.failure();
    return std::string("null");
}

std::optional<Result<std::string>> handle_command(std::string_view command, std::string_view args_json,
                                                  WriteGrants& grants,
                                                  std::span<shell::ByteMember> byte_members) {
    // Names compare whole: one holding a NUL ("write_file_bytes\0") is no command.
    bool const scan = command == scan_command;
    // The one place where an exception may end: it becomes the call's
    // rejection instead of crossing into the window shell's C callbacks.
    try {
        if (!scan && command != write_command) return handle_client_command(command, args_json, grants);
        return scan ? scan_pcpaie_folder(args_json) : write_file_bytes(args_json, grants, byte_members);
    } catch (std::exception const& e) {
        return Result<std::string>(fail("Erreur interne (" + std::string(command) + "): " + e.what()));
    }
}

}  // namespace quartalo::app
