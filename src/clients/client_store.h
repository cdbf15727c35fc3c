#pragma once

// The client file: what the program keeps between runs for each client
// (employer) and declaration year, in one SQLite database of the user's own.
// Every change is one transaction, so a crash or a power cut loses at most
// the change being made.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "clients/sqlite.h"

namespace quartalo::clients {

/// The schema version this program writes; older files are migrated up to it.
inline constexpr int schema_version = 3;

/// Milliseconds since 1970-01-01 UTC.
using Millis = std::int64_t;

/// Who a client is: by employer number when the folder gives one, else by folder.
struct ClientIdentity {
    std::string employer;  ///< The employer number at the fund; empty when the folder gives none.
    std::string folder;    ///< The folder it was read from.
    std::string name;      ///< The raison sociale, for lists.
};

/// A known client.
struct Client {
    std::int64_t id = 0;
    std::string employer;
    std::string folder;  ///< The folder it was last read from.
    std::string name;
    Millis added_at = 0;
    std::optional<Millis> read_at;
};

/// A hand correction of one field of one employee, with the scanned value it replaced.
struct Correction {
    std::string matricule;
    std::string field;
    std::string value;
    std::string scanned;
    Millis at = 0;
    std::string person;  ///< Who the employee was when corrected, in the page's own form.
};

/// An employee left out of the declaration.
struct Exclusion {
    std::string matricule;
    Millis at = 0;
};

/// The salary mass of one quarter as the year's contribution returns (DAC) declared it.
struct DacMass {
    int quarter = 0;  ///< 1 to 4.
    std::int64_t centimes = 0;
    Millis at = 0;
};

/// One file written for a declaration: a pack, a DAS file, ...
struct SavedFile {
    std::string path;
    std::string sha256;
};

/// A pack or DAS pair saved, or a summary printed.
struct HistoryEntry {
    std::string kind;  ///< "pack", "das" or "print".
    Millis at = 0;
    std::vector<SavedFile> files;
    std::int64_t lines = 0;
    std::int64_t mass = 0;  ///< Centimes.
};

/// The normal declaration (type N) last saved for a client and year: what the
/// fund holds, so that a complementary one can say what it adds. A later save
/// of type N replaces it; a complementary save leaves it as it is.
struct FiledDeclaration {
    std::string kind;  ///< "pack" or "das": how it was saved.
    Millis at = 0;
    std::vector<SavedFile> files;  ///< Each file as written, with its SHA-256.
    std::string employees;         ///< The declared employees as the pack writes them, a JSON array text.
};

/// How the declaration stood when last looked at.
struct YearStatus {
    std::optional<Millis> read_at;
    std::int64_t errors = 0;
    std::int64_t warnings = 0;
    std::int64_t lines = 0;
};

/// Everything kept for one client and one declaration year.
struct YearWork {
    int year = 0;
    std::optional<std::string> form;  ///< The employer form as edited, a JSON object text.
    bool include_no_cnas = false;
    YearStatus status;
    std::vector<Correction> corrections;
    std::vector<Exclusion> excluded;
    std::vector<HistoryEntry> history;
    std::optional<FiledDeclaration> filed;
    std::vector<DacMass> dac;  ///< The quarters typed, in quarter order.
};

/// A Latin form accepted for a name written in Arabic letters. Kept for every
/// client at once: the same name is spelt the same way whoever bears it.
struct LearnedName {
    std::string arabic;  ///< The name's lookup key, as the page folds it.
    std::string latin;   ///< As the DAS files write it.
    Millis at = 0;
};

/// Longest text of either form of a learned name: a name is a few dozen bytes.
inline constexpr std::size_t learned_name_limit = 256;

/// Whether the DAS files can write `text` as a name: upper-case Latin letters,
/// spaces, hyphens and apostrophes, from a letter on. Only such forms are
/// learned, whether typed or brought by a backup.
bool is_writable_latin_name(std::string_view text);

/// A change of one correction: a value to keep, or none to forget it.
struct CorrectionChange {
    std::string matricule;
    std::string field;
    std::optional<std::string> value;
    std::string scanned;
    std::string person;
};

/// A change of one exclusion.
struct ExclusionChange {
    std::string matricule;
    bool excluded = false;
};

/// A change of one quarter's mass on the returns: a mass to keep, or none to forget it.
struct DacChange {
    int quarter = 0;  ///< 1 to 4.
    std::optional<std::int64_t> centimes;
};

/// The changes the page sends at once; applied together or not at all.
struct YearChanges {
    std::optional<std::string> form;
    std::optional<bool> include_no_cnas;
    std::optional<YearStatus> status;
    std::vector<CorrectionChange> corrections;
    std::vector<ExclusionChange> exclusions;
    /// Latin forms accepted meanwhile; they teach every client, not only this one.
    std::vector<LearnedName> learned;
    std::vector<DacChange> dac;
    bool discard = false;  ///< Forget the year's corrections and exclusions first.
};

/// What opening the file found that the user must hear of.
struct OpenNotice {
    std::string kind;      ///< "damaged" or "newer".
    std::string moved_to;  ///< Where the old file now is.
};

/// The client file, open.
class ClientStore {
public:
    /// Opens the file at `path`, creating it (owner only) with its folder when
    /// missing. A file that is not a sound database, or one written by a newer
    /// program, is moved aside, never emptied, and a new one started.
    static Result<ClientStore> open(std::string const& path);

    std::optional<OpenNotice> const& notice() const { return m_notice; }
    std::string const& path() const { return m_path; }

    /// The client this identity names, added when unknown; its folder and name follow the identity.
    Result<Client> find_or_add(ClientIdentity const& identity, Millis now, bool read);
    /// Every known client, the last read first.
    Result<std::vector<Client>> clients() const;
    Result<std::optional<Client>> client(std::int64_t id) const;
    /// The years of a client that hold anything.
    Result<std::vector<int>> years(std::int64_t client_id) const;
    /// What is kept for a client and a year; empty when nothing is.
    Result<YearWork> year_work(std::int64_t client_id, int year) const;
    /// Applies `changes` in one transaction.
    Result<void> save(std::int64_t client_id, int year, YearChanges const& changes, Millis now);
    /// Records a save or a print; recording the same entry twice keeps one.
    Result<void> add_history(std::int64_t client_id, int year, HistoryEntry const& entry);
    /// Keeps `filed` as the year's filed declaration, in place of any earlier one.
    Result<void> file_declaration(std::int64_t client_id, int year, FiledDeclaration const& filed);
    /// Every Latin form learned, in any client, by Arabic key.
    Result<std::vector<LearnedName>> learned_names() const;
    /// Forgets a client and all its work.
    Result<void> remove(std::int64_t client_id);

    /// Merges a client's whole file, as export gives it, with the Latin names
    /// learned where it was made, in one transaction. Kept values newer than
    /// the imported ones stay. Returns the client.
    Result<Client> merge(Client const& client, std::vector<YearWork> const& years,
                         std::vector<LearnedName> const& learned);

    /// The schema version of the open file.
    Result<int> version() const;

private:
    ClientStore(sql::Database db, std::string path) : m_db(std::move(db)), m_path(std::move(path)) {}
    /// How the identity reached the store: a reading, a folder added, an import.
    enum class Place { read, seen, imported };
    Result<Client> find_or_add_within(ClientIdentity const& identity, Millis now, Place place);
    Result<void> merge_year(std::int64_t client_id, YearWork const& work);

    sql::Database m_db;
    std::string m_path;
    std::optional<OpenNotice> m_notice;
};

/// Runs the migrations from `from` up to `to` on an open database; for tests
/// that build an old file.
Result<void> migrate(sql::Database const& db, int from, int to);

}  // namespace quartalo::clients
