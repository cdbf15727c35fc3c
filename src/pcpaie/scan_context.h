#pragma once

// The working state of a folder scan and the four table steps that fill it,
// with the limits that keep its result bounded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "pcpaie/scan_result.h"
#include "pcpaie/scan_values.h"

namespace quartalo::pcpaie {

/// Hashes text keys so that maps can be searched with a string_view.
struct TextHash {
    using is_transparent = void;
    // Deliberately not noexcept: libstdc++ then stores each node's hash, so a
    // lookup walks its bucket without hashing every key it passes again.
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

/// Map keyed by exact text, searchable without building a std::string.
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

/// The most characters an identity or function text keeps: the widest
/// character field dBase has. A memo field in place of a name could
/// otherwise repeat 64 KiB of text in every employee.
inline constexpr std::size_t text_limit = 255;

/// The most bytes the result's JSON text may have; past it the scan fails
/// rather than build it.
inline constexpr std::uint64_t result_limit = std::uint64_t{64} << 20;

/// The working state of one scan.
struct ScanContext {
    std::vector<std::string> warnings;
    std::optional<CompanyInfo> company;
    ContributoryCodes contributory_codes;
    TextMap<EmployeeRecord> employees;
    std::uint64_t paies_records = 0;
    std::uint64_t periods_skipped = 0;

    /// Texts cut to text_limit: the employer's, and each employee's by matricule.
    std::uint64_t employer_texts_cut = 0;
    TextMap<std::uint32_t> employee_texts_cut;
    /// The JSON size of the employees taken so far, years counted at their
    /// smallest; the work of the pay step counts as if it became employees.
    std::uint64_t result_size = 0;
};

/// Adds `bytes` to the result's size, or fails once it passes result_limit.
Result<void> grow_result(ScanContext& context, std::uint64_t bytes);

/// Takes a text for the result, cut to text_limit characters; adds 1 to `cut` when it was longer.
std::string limited_text(std::string_view text, std::uint32_t& cut);

/// Step 1: the employer from DOSSIER.DTA.
Result<void> read_employer_file(std::string_view folder, ScanContext& context);
/// Step 2: the contributory item codes from RUBRIQUEX.DTA.
Result<void> read_contributory_items(std::string_view folder, ScanContext& context);
/// Step 3: the employees from PERS0.DTA; fails when the table is absent.
Result<void> read_employee_master(std::string_view folder, ScanContext& context);
/// Step 4: the quarter totals from PAIES.DTA and its memo file.
Result<void> read_pay_records(std::string_view folder, ScanContext& context);

}  // namespace quartalo::pcpaie
