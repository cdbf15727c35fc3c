#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace quartalo::app {

/// Writes `bytes` as the whole content of the file at `path`, and reports
/// success only once they are on the storage device.
///
/// The bytes go to a new temporary file beside the target, which then
/// replaces it in one step, so that a failed save (a full volume, say) leaves
/// an earlier file as it was. Where the folder does not allow that, the file
/// is written in place. Only regular files are written. A new file is
/// readable by its owner only; a replaced one keeps its permission bits.
/// Failures read "Écriture {path}: {reason}".
Result<void> save_file(std::string const& path, std::span<const std::uint8_t> bytes);

}  // namespace quartalo::app
