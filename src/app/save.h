#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/file.h"
#include "base/result.h"

namespace quartalo::app {

/// What a file written after the save dialog is to the user's choice.
enum class SaveRole {
    chosen,     ///< The file the user picked in the dialog.
    companion,  ///< A file the program writes beside it (the detail of the DAS pair).
};

/// The operations of a save that the tests make fail as a full volume, a
/// folder out of inodes or a refused rename would.
struct SaveSystem {
    base::FileHandle (*create_temporary)(std::string const& path, std::uint32_t mode, std::string& created,
                                         base::OsError& error) = base::create_temporary_beside;
    base::OsError (*replace)(std::string const& from, std::string const& to) = base::replace_file;
    base::OsError (*free_space)(std::string const& folder, std::uint64_t& bytes) = base::free_space;
};

/// Writes `bytes` as the whole content of the file at `path`, and reports
/// success only once they are on the storage device.
///
/// The bytes go to a new temporary file beside the target (created readable
/// by its owner only, given the target's permission bits just before the
/// rename), which then replaces it in one step, so that a failed save leaves
/// an earlier file as it was. Only when the folder takes no new file at all
/// (its permissions, a read-only volume) is the file written in place, and
/// then only when the volume has room for all of it. Every other failure,
/// a refused rename included, is reported with the earlier file untouched.
/// Only regular files are written; a read-only one is refused. A chosen
/// file that is a symbolic link is replaced where the link leads, the link
/// staying; a companion that is a link is refused, never written through.
/// Temporary files left beside the target by a save stopped more than a day
/// ago go first. A new file is readable by its owner only; a replaced one
/// keeps its permission bits. Failures read "Écriture {path}: {reason}".
Result<void> save_file(std::string const& path, std::span<const std::uint8_t> bytes,
                       SaveRole role = SaveRole::chosen, SaveSystem const& system = {});

/// Whether `path` may be saved as `role` now, by the rules of save_file,
/// without writing anything: so that a pair of files is written only once
/// both are known good. Failures read as save_file's.
Result<void> check_save_target(std::string const& path, SaveRole role);

}  // namespace quartalo::app
