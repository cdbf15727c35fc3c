#pragma once

#include <string_view>

#include "base/result.h"
#include "pcpaie/scan_result.h"

namespace quartalo::pcpaie {

/// Reads the payroll folder at `path` whole, or fails with one text.
Result<ScanResult> scan_folder(std::string_view path);

}  // namespace quartalo::pcpaie
