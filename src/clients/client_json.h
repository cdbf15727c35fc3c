#pragma once

// A client's whole file as one JSON text: the backup the user exports and
// imports on another computer.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "clients/client_store.h"

namespace quartalo::clients {

/// The text at `key` of a JSON object, or none when it is missing or holds anything but a text.
std::optional<std::string> text_member(nlohmann::json const& object, char const* key);

/// The flag at `key` of a JSON object: `fallback` when it is missing, none
/// when it holds anything but a boolean.
std::optional<bool> flag_member(nlohmann::json const& object, char const* key, bool fallback);

/// The format's name, the first member of every exported file.
inline constexpr std::string_view export_format = "quartalo-client";

nlohmann::json client_json(Client const& client);
nlohmann::json year_work_json(YearWork const& work);

/// The export text of a client and every year kept for it, with every Latin
/// name learned: they are the user's knowledge, and go where the user goes.
Result<std::string> export_client(ClientStore const& store, std::int64_t client_id);

/// A client and its years read back from an export text, with the Latin
/// names learned on the computer it was made on (none in an older backup).
struct ImportedClient {
    Client client;
    std::vector<YearWork> years;
    std::vector<LearnedName> learned;
};

/// Reads an export text; refuses anything that is not one, naming what is wrong.
Result<ImportedClient> read_export(std::string_view text);

/// The employees of a filed declaration, as the pack writes them, checked
/// member by member (texts, and quarters "1" to "4" of texts); their JSON text.
Result<std::string> filed_employees_text(nlohmann::json const& employees);

/// A filed declaration's JSON form: kind, time, files and employees; null when its employees do not read.
nlohmann::json filed_json(FiledDeclaration const& filed);

/// A filed declaration from its JSON form (as filed_json writes it), or what is wrong with it.
Result<FiledDeclaration> filed_from_json(nlohmann::json const& value);

/// A year's work from its JSON form (as year_work_json writes it), or what is wrong with it.
Result<YearWork> year_work_from_json(nlohmann::json const& value);

}  // namespace quartalo::clients
