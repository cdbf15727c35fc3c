#pragma once

// A client's whole file as one JSON text: the backup the user exports and
// imports on another computer.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "clients/client_store.h"

namespace quartalo::clients {

/// The format's name, the first member of every exported file.
inline constexpr std::string_view export_format = "quartalo-client";

nlohmann::json client_json(Client const& client);
nlohmann::json year_work_json(YearWork const& work);

/// The export text of a client and every year kept for it.
Result<std::string> export_client(ClientStore const& store, std::int64_t client_id);

/// A client and its years read back from an export text.
struct ImportedClient {
    Client client;
    std::vector<YearWork> years;
};

/// Reads an export text; refuses anything that is not one, naming what is wrong.
Result<ImportedClient> read_export(std::string_view text);

/// A year's work from its JSON form (as year_work_json writes it), or what is wrong with it.
Result<YearWork> year_work_from_json(nlohmann::json const& value);

}  // namespace quartalo::clients
