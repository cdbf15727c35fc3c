#include "app/save.h"

#include <cerrno>
#include <string_view>

namespace quartalo::app {
namespace {

namespace file = quartalo::base;

// Owner only: a pack holds names, numbers and salaries.
constexpr std::uint32_t new_file_mode = 0600;
constexpr std::uint32_t permission_bits = 0777;
constexpr std::uint32_t owner_write = 0200;
// A save takes seconds; a temporary file a day old was left by one that was stopped.
constexpr std::uint64_t stale_after_seconds = std::uint64_t{24} * 60 * 60;

Failure write_failure(std::string_view path, std::string_view reason) {
    return fail("Écriture " + std::string(path) + ": " + std::string(reason));
}

Failure os_failure(std::string_view path, file::OsError error) {
    return write_failure(path, file::error_text_with_code(error));
}

Failure not_regular_failure(std::string_view path) {
    return write_failure(path, "ce n'est pas un fichier ordinaire");
}

Failure short_write_failure(std::string_view path) {
    return write_failure(path, "failed to write whole buffer");
}

Failure link_failure(std::string_view path) {
    return write_failure(path, "c'est un lien symbolique, qui n'est pas suivi");
}

Failure no_room_failure(std::string_view path) {
    return write_failure(path, "pas assez de place libre sur le volume pour écrire le fichier");
}

// The folder part of `path` with its separator, "" for a bare name.
std::string_view folder_prefix(std::string_view path) {
    std::size_t const slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string folder_of(std::string_view path) {
    std::string_view const prefix = folder_prefix(path);
    if (prefix.empty()) return ".";
    if (prefix.size() == 1) return "/";
    return std::string(prefix.substr(0, prefix.size() - 1));
}

// Writes all of `bytes` and waits for them to reach the device; the failure names `path`.
Result<void> write_and_sync(file::FileHandle const& out, std::string_view path,
                            std::span<const std::uint8_t> bytes) {
    file::IoOutcome const written = file::write_all(out, bytes);
    if (written.error != 0) return os_failure(path, written.error);
    if (written.count < bytes.size()) return short_write_failure(path);
    if (file::OsError const error = file::sync_to_disk(out)) return os_failure(path, error);
    return {};
}

/// Where a save writes, once links and the kind of the target are known.
struct Target {
    std::string path;         ///< The file written: the target, or what a chosen link leads to.
    file::PathStatus status;  ///< Of `path`.
};

// The file to write for `path` as `role`, or why none may be written.
Result<Target> resolve_target(std::string const& path, SaveRole role) {
    file::OsError error = 0;
    file::PathStatus status = file::path_status(path, error);
    if (error != 0) return os_failure(path, error);
    Target target{path, status};
    if (status.is_link) {
        // A link received with a payroll folder may lead anywhere: only the
        // file the user picked may be one, and then its own file is replaced.
        if (role == SaveRole::companion) return link_failure(path);
        target.path = file::final_path(path, error);
        if (error != 0) return os_failure(path, error);
        target.status = file::path_status(target.path, error);
        if (error != 0) return os_failure(path, error);
    }
    if (target.status.kind == file::FileKind::other) return not_regular_failure(path);
    // A file the user marked read-only stays as it is, as Windows keeps it;
    // here the folder's permissions alone would let the rename replace it.
    // Only POSIX systems report permission bits, so the code is errno's.
    if (target.status.kind == file::FileKind::regular && target.status.mode != 0 &&
        (target.status.mode & owner_write) == 0)
        return os_failure(path, EACCES);
    return target;
}

// Writes the file where it stands, for a folder that takes no new file:
// only once the volume is known to hold all of it, since the earlier
// content is gone from the moment it is cut.
Result<void> write_in_place(std::string const& shown, Target const& target,
                            std::span<const std::uint8_t> bytes, SaveSystem const& system) {
    std::uint64_t room = 0;
    if (file::OsError const error = system.free_space(folder_of(target.path), room))
        return os_failure(shown, error);
    if (room < bytes.size()) return no_room_failure(shown);
    file::OsError error = 0;
    file::FileHandle out = file::open_for_writing(target.path, new_file_mode, error);
    if (!out.is_open()) return os_failure(shown, error);
    bool const regular = file::is_regular_file(out, error);
    if (error != 0) return os_failure(shown, error);
    if (!regular) return not_regular_failure(shown);
    if (file::OsError const cut = file::truncate_to_zero(out)) return os_failure(shown, cut);
    auto written = write_and_sync(out, shown, bytes);
    if (!written) return written;
    if (file::OsError const closed = file::close_file(out)) return os_failure(shown, closed);
    return {};
}

}  // namespace

Result<void> check_save_target(std::string const& path, SaveRole role) {
    auto target = resolve_target(path, role);
    if (!target) return target.failure();
    return {};
}

Result<void> save_file(std::string const& path, std::span<const std::uint8_t> bytes, SaveRole role,
                       SaveSystem const& system) {
    auto resolved = resolve_target(path, role);
    if (!resolved) return resolved.failure();
    Target const& target = *resolved;
    // A folder goes to the in-place write, to fail as the system says.
    if (target.status.kind == file::FileKind::directory) return write_in_place(path, target, bytes, system);

    file::remove_stale_temporaries(target.path, stale_after_seconds);
    std::uint32_t const mode = target.status.kind == file::FileKind::regular
                                   ? (target.status.mode & permission_bits)
                                   : new_file_mode;
    std::string temporary;
    file::OsError error = 0;
    // Owner only while it is written, whatever the target's mode: others get
    // their rights with the finished file.
    file::FileHandle out = system.create_temporary(target.path, new_file_mode, temporary, error);
    if (!out.is_open()) {
        if (file::refuses_new_files(error)) return write_in_place(path, target, bytes, system);
        return os_failure(path, error);
    }
    auto const discard = [&] {
        out = file::FileHandle();
        (void)file::remove_file(temporary);
    };
    if (auto written = write_and_sync(out, path, bytes); !written) {
        discard();
        return written;
    }
    if (mode != new_file_mode) {
        if (file::OsError const unset = file::set_mode(out, mode)) {
            discard();
            return os_failure(path, unset);
        }
    }
    if (file::OsError const closed = file::close_file(out)) {
        discard();
        return os_failure(path, closed);
    }
    if (file::OsError const unrenamed = system.replace(temporary, target.path)) {
        (void)file::remove_file(temporary);
        return os_failure(path, unrenamed);
    }
    // Without this the rename itself may not survive a power cut.
    if (file::OsError const unsynced = file::sync_folder(folder_of(target.path)))
        return os_failure(path, unsynced);
    return {};
}

}  // namespace quartalo::app
