// The whole scan of a folder whose files come from the input, then its JSON.
// Input: five parts (see split_parts) for DOSSIER.DTA, RUBRIQUEX.DTA,
// PERS0.DTA, PAIES.DTA and PAIES.DBT; an absent part leaves that file out.

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_support.h"
#include "pcpaie/scan.h"
#include "pcpaie/scan_json.h"

using namespace quartalo;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static constexpr std::string_view names[] = {"DOSSIER.DTA", "RUBRIQUEX.DTA", "PERS0.DTA", "PAIES.DTA",
                                                 "PAIES.DBT"};
    auto const parts = fuzz::split_parts(data, size, std::size(names));
    auto const& folder = fuzz::scratch();
    for (std::size_t i = 0; i < std::size(names); ++i) folder.place(names[i], parts[i]);

    auto const result = pcpaie::scan_folder(folder.path().string());
    if (!result) {
        if (!fuzz::is_valid_utf8(result.error())) std::abort();
        return 0;
    }
    std::string const json = pcpaie::encode_scan_json(*result);
    if (!fuzz::is_valid_utf8(json)) std::abort();
    if (!nlohmann::json::accept(json)) std::abort();
    return 0;
}
