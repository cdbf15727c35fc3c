#pragma once

// The one way a file of a payroll folder is found by its name: letter case
// ignored, since the folders come from systems that ignore it.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quartalo::base {

/// The full path of the regular file (or link to one) directly inside
/// `folder` that answers to `name` (answers_to_name); nothing when there is
/// none or the folder cannot be listed. Several such files fail with a text
/// naming each: which one was meant cannot be told, and taking whichever the
/// system lists first would read different data on different machines.
Result<std::optional<std::string>> find_file_in_folder(std::string_view folder, std::string_view name);

}  // namespace quartalo::base
