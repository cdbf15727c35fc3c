#include "app/save.h"

#include <string_view>

#include "base/file.h"

namespace quartalo::app {
namespace {

namespace file = quartalo::base;

// Owner only: a pack holds names, numbers and salaries.
constexpr std::uint32_t new_file_mode = 0600;
constexpr std::uint32_t permission_bits = 0777;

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

// Writes, flushes and closes an open file; the failure names `path`.
Result<void> write_and_flush(file::FileHandle& out, std::string const& path,
                             std::span<const std::uint8_t> bytes) {
    file::IoOutcome const written = file::write_all(out, bytes);
    if (written.error != 0) return os_failure(path, written.error);
    if (written.count < bytes.size()) return short_write_failure(path);
    if (file::OsError const error = file::sync_to_disk(out)) return os_failure(path, error);
    if (file::OsError const error = file::close_file(out)) return os_failure(path, error);
    return {};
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

enum class Replaced { done, failed, not_possible };

// Writes a temporary file and renames it over `path`. `not_possible` when
// the folder takes no new file or no rename; the caller then writes in place.
Replaced replace_through_temporary(std::string const& path, std::uint32_t mode,
                                   std::span<const std::uint8_t> bytes, Failure& failure) {
    std::string temporary;
    file::OsError error = 0;
    file::FileHandle out = file::create_temporary_beside(path, mode, temporary, error);
    if (!out.is_open()) return Replaced::not_possible;
    auto written = write_and_flush(out, path, bytes);
    if (!written) {
        out = file::FileHandle();
        (void)file::remove_file(temporary);
        failure = std::move(written).failure();
        return Replaced::failed;
    }
    if (file::replace_file(temporary, path) != 0) {
        (void)file::remove_file(temporary);
        return Replaced::not_possible;
    }
    // Without this the rename itself may not survive a power cut.
    if (file::OsError const unsynced = file::sync_folder(folder_of(path))) {
        failure = os_failure(path, unsynced);
        return Replaced::failed;
    }
    return Replaced::done;
}

Result<void> write_in_place(std::string const& path, std::span<const std::uint8_t> bytes) {
    file::OsError error = 0;
    file::FileHandle out = file::open_for_writing(path, new_file_mode, error);
    if (!out.is_open()) return os_failure(path, error);
    bool const regular = file::is_regular_file(out, error);
    if (error != 0) return os_failure(path, error);
    if (!regular) return not_regular_failure(path);
    if (file::OsError const cut = file::truncate_to_zero(out)) return os_failure(path, cut);
    return write_and_flush(out, path, bytes);
}

}  // namespace

Result<void> save_file(std::string const& path, std::span<const std::uint8_t> bytes) {
    file::OsError error = 0;
    file::PathStatus const status = file::path_status(path, error);
    if (error != 0) return os_failure(path, error);
    if (status.kind == file::FileKind::other) return not_regular_failure(path);
    // A link stays a link: the file it leads to is written in place. A folder
    // goes there too, to fail as the system says.
    if (!status.is_link && status.kind != file::FileKind::directory) {
        std::uint32_t const mode =
            status.kind == file::FileKind::regular ? (status.mode & permission_bits) : new_file_mode;
        Failure failure;
        switch (replace_through_temporary(path, mode, bytes, failure)) {
            case Replaced::done:
                return {};
            case Replaced::failed:
                return failure;
            case Replaced::not_possible:
                break;
        }
    }
    return write_in_place(path, bytes);
}

}  // namespace quartalo::app
