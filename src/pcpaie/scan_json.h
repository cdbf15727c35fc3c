#pragma once

// The scan result as the compact JSON text the page receives.

#include <cstddef>
#include <string>

#include "pcpaie/scan_result.h"

namespace quartalo::pcpaie {

/// The ScanResult as compact JSON text, in one pass.
std::string encode_scan_json(ScanResult const& result);

/// The length of encode_scan_json's text, without writing it.
std::size_t scan_json_size(ScanResult const& result);

/// At least scan_json_size, found without reading the quarters: every year
/// counted at the most bytes a year can take.
std::size_t scan_json_size_bound(ScanResult const& result);

/// The length of one employee's object in that text.
std::size_t employee_json_size(EmployeeRecord const& employee);

}  // namespace quartalo::pcpaie
