/*
 * Keeps clients, the work of their years and the learned Latin names in one SQLite file. Opening
 * checks the file, moves a damaged or too recent one aside, sets the connection up and migrates
 * it; a store exists only once all that has succeeded. Public calls that write run in one
 * transaction and return before the commit on the first failure. find_or_add_within and merge_year
 * open none and count on their caller's. Rows of a year hang from the years table by foreign keys,
 * so the year's row is made before its children. save applies the user's changes over what is
 * stored, while merge fits imported rows around it.
 */
#include "clients/client_store.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/path_text.h"

namespace quartalo::clients {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// 3: the normal declaration last saved per client and year, its employees as
// the pack writes them (enough to tell who a complementary declaration must
// add); the Latin forms accepted for names written in Arabic letters, by the
// name's folded key, shared by every client, the newest form winning; and the
// masses of the contribution returns (DAC) typed or imported for a client's
// year, one row per quarter typed, to reconcile the declaration with.
constexpr char const* version_3_ddl = R"sql(
CREATE TABLE filed_declarations(
  client_id INTEGER NOT NULL,
  year INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK(kind IN ('pack', 'das')),
  at INTEGER NOT NULL,
  files TEXT NOT NULL,
  employees TEXT NOT NULL,
  PRIMARY KEY(client_id, year),
  FOREIGN KEY(client_id, year) REFERENCES years(client_id, year) ON DELETE CASCADE);
CREATE TABLE learned_names(
  arabic TEXT PRIMARY KEY,
  latin TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE dac_masses(
  client_id INTEGER NOT NULL,
  year INTEGER NOT NULL,
  quarter INTEGER NOT NULL CHECK(quarter BETWEEN 1 AND 4),
  centimes INTEGER NOT NULL,
  at INTEGER NOT NULL,
  PRIMARY KEY(client_id, year, quarter),
  FOREIGN KEY(client_id, year) REFERENCES years(client_id, year) ON DELETE CASCADE);
)sql";

// Each step takes the file from the version before it to its own number
// (step i gives version i + 1). Steps are only ever added, never changed:
// a file written by any earlier program must come up the same road.
constexpr char const* migrations[] = {
    // 1: clients and the work of each year.
    R"sql(
CREATE TABLE clients(
  id INTEGER PRIMARY KEY,
  employer TEXT UNIQUE,
  folder TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  added_at INTEGER NOT NULL,
  read_at INTEGER);
CREATE UNIQUE INDEX clients_by_folder ON clients(folder) WHERE employer IS NULL;
CREATE TABLE years(
  client_id INTEGER NOT NULL REFERENCES clients(id) ON DELETE CASCADE,
  year INTEGER NOT NULL,
  form TEXT,
  include_no_cnas INTEGER NOT NULL DEFAULT 0,
  read_at INTEGER,
  errors INTEGER NOT NULL DEFAULT 0,
  warnings INTEGER NOT NULL DEFAULT 0,
  lines INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(client_id, year));
CREATE TABLE corrections(
  client_id INTEGER NOT NULL,
  year INTEGER NOT NULL,
  matricule TEXT NOT NULL,
  field TEXT NOT NULL,
  value TEXT NOT NULL,
  scanned TEXT NOT NULL,
  at INTEGER NOT NULL,
  PRIMARY KEY(client_id, year, matricule, field),
  FOREIGN KEY(client_id, year) REFERENCES years(client_id, year) ON DELETE CASCADE);
CREATE TABLE exclusions(
  client_id INTEGER NOT NULL,
  year INTEGER NOT NULL,
  matricule TEXT NOT NULL,
  at INTEGER NOT NULL,
  PRIMARY KEY(client_id, year, matricule),
  FOREIGN KEY(client_id, year) REFERENCES years(client_id, year) ON DELETE CASCADE);
)sql",
    // 2: the history of saves and prints; who each corrected employee was
    // (their number and birth date as read), so that a matricule reused for
    // someone else next year inherits nothing.
    R"sql(
ALTER TABLE corrections ADD COLUMN person TEXT NOT NULL DEFAULT '';
CREATE TABLE history(
  id INTEGER PRIMARY KEY,
  client_id INTEGER NOT NULL,
  year INTEGER NOT NULL,
  kind TEXT NOT NULL,
  at INTEGER NOT NULL,
  files TEXT NOT NULL,
  lines INTEGER NOT NULL DEFAULT 0,
  mass INTEGER NOT NULL DEFAULT 0,
  UNIQUE(client_id, year, kind, at, files),
  FOREIGN KEY(client_id, year) REFERENCES years(client_id, year) ON DELETE CASCADE);
)sql",
    // 3: the filed declaration, the learned Latin names, the returns' masses.
    version_3_ddl,
};
// migrate indexes the array up to schema_version - 1, so a step added without raising the number,
// or the reverse, stops the build here.
static_assert(std::size(migrations) == schema_version);

// Adds the prefix the user sees. Inner helpers such as ensure_year and merge_year return the bare
// database failure and the public methods wrap it, so that the prefix appears once.
Failure store_failure(std::string_view what) {
    return fail("Fichier des clients : " + std::string(what));
}

// Call it only with a result that has failed, since it reads the error.
template <class T>
Failure store_failure(Result<T> const& result) {
    return store_failure(result.error());
}

// SQLite gives 0 for a file whose version was never set, so a new database starts at the first
// migration step.
Result<int> read_version(sql::Database const& db) {
    auto stmt = sql::Statement::prepare(db, "PRAGMA user_version");
    if (!stmt) return stmt.failure();
    auto row = stmt->step();
    if (!row) return row.failure();
    return static_cast<int>(stmt->number(0));
}

// Whether the file reads as a sound database; a damaged one fails here.
bool sound(sql::Database const& db) {
    // quick_check gives the single row "ok" when it finds nothing wrong, and otherwise rows that
    // describe the damage. It is faster than integrity_check because it does not compare index
    // contents with their tables.
    auto stmt = sql::Statement::prepare(db, "PRAGMA quick_check");
    if (!stmt) return false;
    auto row = stmt->step();
    return row && *row && stmt->text(0) == "ok";
}

// UTC, so a clock change does not shift it, and without colons, which Windows file names cannot
// hold. Two calls within one second give the same text; move_aside deals with that.
std::string stamp_now() {
    std::time_t const now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    // The two functions take their arguments in opposite order: the Windows one has the target
    // first, the POSIX one the source.
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    // The format gives 8 digits, a dash and 6 digits, so 15 characters and the terminator fit
    // easily.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Moves the file and its journal files aside under one new name; nothing is deleted.
Result<std::string> move_aside(std::string const& path, std::string_view why) {
    std::string base = path + "." + std::string(why) + "-" + stamp_now();
    std::string target = base;
    std::error_code ec;
    // Renaming could overwrite an existing file on some systems, so a free name is looked for
    // first. The plain name is tried, then the same with -2, then -3 and so on.
    for (int n = 2; fs::exists(base::path_from_text(target), ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(base::path_from_text(path), base::path_from_text(target), ec);
    if (ec) return store_failure("impossible de mettre de côté " + path + " (" + ec.message() + ")");
    // SQLite finds these files by the database's full name plus the suffix. They must follow it
    // under the new name, since the write-ahead log may hold commits not yet in the main file, and
    // a leftover log must not sit beside the new database.
    for (char const* suffix : {"-wal", "-shm"}) {
        fs::path const from = base::path_from_text(path + suffix);
        if (fs::exists(from, ec)) fs::rename(from, base::path_from_text(target + suffix), ec);
    }
    return target;
}

// Runs on every open, before migrate: foreign_keys is off by default, belongs to the connection
// and not to the file, and cannot be changed inside a transaction. Without it the cascades that
// remove relies on would not happen.
Result<void> configure(sql::Database const& db) {
    // FULL makes each commit durable across a power cut in WAL mode too.
    if (auto r = db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"); !r)
        return r;
    // A lock held by another connection is waited for up to 5000 ms before the call fails.
    if (auto r = db.exec("PRAGMA busy_timeout=5000"); !r) return r;
    return {};
}

// Replaces the file's rights with read and write for its owner, which drops those of group and
// others. It is done as far as the file system allows: an error is not reported and does not stop
// the opening. On Windows it does nothing.
void owner_only(std::string const& path) {
#ifndef _WIN32
    std::error_code ec;
    fs::permissions(base::path_from_text(path), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, ec);
#else
    (void)path;
#endif
}

// The text is part of the UNIQUE key of history, so it must stay the same for the same list:
// compact, keys sorted, files in the order given. With another layout, importing an old backup
// again would store its entries twice.
std::string files_text(std::vector<SavedFile> const& files) {
    json out = json::array();
    for (auto const& f : files) out.push_back({{"path", f.path}, {"sha256", f.sha256}});
    return out.dump();
}

// Text that does not parse, or parses to something other than a list, gives no files instead of
// failing the whole year.
std::vector<SavedFile> files_of(std::string const& text) {
    std::vector<SavedFile> out;
    json const parsed = json::parse(text, nullptr, false);
    if (!parsed.is_array()) return out;
    // Written by files_text, but read back from a file on disk: a member of another kind is no file.
    auto const member = [](json const& f, char const* key) {
        auto found = f.find(key);
        return found != f.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    for (auto const& f : parsed) {
        if (!f.is_object()) continue;
        out.push_back({member(f, "path"), member(f, "sha256")});
    }
    return out;
}

// Reads by position, so each SELECT that feeds it must list id, employer, folder, name, added_at,
// read_at in that order. A NULL employer becomes an empty text, and the writers turn it back into
// NULL.
Client client_of(sql::Statement const& stmt) {
    Client c;
    c.id = stmt.number(0);
    c.employer = stmt.is_null(1) ? std::string() : stmt.text(1);
    c.folder = stmt.text(2);
    c.name = stmt.text(3);
    c.added_at = stmt.number(4);
    if (!stmt.is_null(5)) c.read_at = stmt.number(5);
    return c;
}

// Makes the parent row that the foreign keys of the other tables ask for. An existing year is left
// as it is. OR IGNORE does not cover foreign keys, so an unknown client still fails here.
Result<void> ensure_year(sql::Database const& db, std::int64_t client_id, int year) {
    auto stmt = sql::Statement::prepare(db, "INSERT OR IGNORE INTO years(client_id, year) VALUES(?1, ?2)");
    if (!stmt) return stmt.failure();
    return stmt->bind(1, client_id).bind(2, std::int64_t{year}).run();
}

}  // namespace

// A file at version 1 going to 3 runs migrations[1] and becomes 2, then migrations[2] and becomes
// 3. Each step has its own transaction, so a failure leaves the file at the last whole version and
// the next opening goes on from there. When from already equals to, nothing runs.
Result<void> migrate(sql::Database const& db, int from, int to) {
    for (int v = from; v < to; ++v) {
        sql::Transaction tx(db);
        if (auto r = tx.begin(); !r) return r;
        if (auto r = db.exec(migrations[v]); !r) return r;
        // PRAGMA takes no parameter; the number is the program's own.
        std::string const set_version = "PRAGMA user_version=" + std::to_string(v + 1);
        // Inside the same transaction as the tables: the number is stored in the database file and
        // commits with them, so it cannot claim a step that did not go through.
        if (auto r = db.exec(set_version.c_str()); !r) return r;
        if (auto r = tx.commit(); !r) return r;
    }
    return {};
}

// The order matters: check, move aside if needed, open for use, restrict the rights, configure,
// migrate. The file is judged before the journal mode or the schema is touched, so one that is set
// aside keeps its own contents.
Result<ClientStore> ClientStore::open(std::string const& path) {
    std::error_code ec;
    fs::path const file = base::path_from_text(path);
    // A bare file name has no parent and skips this. Rights are narrowed only on a folder created
    // here; one that already existed keeps its own.
    if (file.has_parent_path() && !fs::exists(file.parent_path(), ec)) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) return store_failure("impossible de créer le dossier (" + ec.message() + ")");
#ifndef _WIN32
        fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
#endif
    }
    std::optional<OpenNotice> notice;
    if (fs::exists(file, ec)) {
        // Holds the reason for moving the file, which also becomes part of its new name. It lives
        // outside the block below because the move has to wait until the block has closed the
        // connection.
        std::optional<std::string> aside;
        {
            auto db = sql::Database::open(path, false);
            if (!db) return store_failure(db);
            if (!sound(*db)) {
                aside = "damaged";
            } else {
                auto version = read_version(*db);
                if (!version) return store_failure(version);
                // A higher version comes from a program with steps unknown here, so the file is
                // not used. A lower one is left in place for migrate to bring up.
                if (*version > schema_version) aside = "newer";
            }
        }  // closed before it moves
        if (aside) {
            auto moved = move_aside(path, *aside);
            if (!moved) return moved.failure();
            notice = OpenNotice{*aside, *moved};
        }
    }
    // After a move nothing is left at this path, so the database starts empty at version 0 and
    // migrate runs from the first step. Otherwise this opens the file just checked.
    auto db = sql::Database::open(path, true);
    if (!db) return store_failure(db);
    owner_only(path);
    if (auto r = configure(*db); !r) return store_failure(r);
    auto version = read_version(*db);
    if (!version) return store_failure(version);
    if (auto r = migrate(*db, *version, schema_version); !r) return store_failure(r);
    // Built only now, so callers never hold a store whose schema is behind the code.
    ClientStore store(std::move(db).value(), path);
    store.m_notice = std::move(notice);
    return store;
}

Result<int> ClientStore::version() const {
    return read_version(m_db);
}

// The public form, with its own transaction. With read true the client's read_at becomes now; with
// false an earlier read_at stays.
Result<Client> ClientStore::find_or_add(ClientIdentity const& identity, Millis now, bool read) {
    sql::Transaction tx(m_db);
    if (auto r = tx.begin(); !r) return store_failure(r);
    auto found = find_or_add_within(identity, now, read ? Place::read : Place::seen);
    if (!found) return found;
    if (auto r = tx.commit(); !r) return store_failure(r);
    return found;
}

// Needs an open transaction, since it may insert, delete and update. It looks for the number, then
// for the folder, and inserts when neither matches; whichever way the client came, the fields are
// then settled in memory and written back once. A client stored with folder A and seen again in
// folder B under the same number keeps its id and takes folder B.
Result<Client> ClientStore::find_or_add_within(ClientIdentity const& identity, Millis now, Place place) {
    std::optional<Client> found;
    // Known by number first: a folder that moved is the same client.
    if (!identity.employer.empty()) {
        auto stmt = sql::Statement::prepare(m_db,
                                            "SELECT id, employer, folder, name, added_at, read_at FROM "
                                            "clients WHERE employer = ?1");
        if (!stmt) return store_failure(stmt);
        stmt->bind(1, identity.employer);
        auto row = stmt->step();
        if (!row) return store_failure(row);
        if (*row) found = client_of(*stmt);
    }
    // A folder added before it was read, or one whose employer file gave no number.
    if (!found) {
        // Limited to rows without a number: a folder that already belongs to a numbered client is
        // not taken over. A different number read from that same folder therefore makes a new
        // client.
        auto stmt = sql::Statement::prepare(m_db,
                                            "SELECT id, employer, folder, name, added_at, read_at FROM "
                                            "clients WHERE folder = ?1 AND employer IS NULL");
        if (!stmt) return store_failure(stmt);
        stmt->bind(1, identity.folder);
        auto row = stmt->step();
        if (!row) return store_failure(row);
        if (*row) found = client_of(*stmt);
    }
    if (!found) {
        auto stmt = sql::Statement::prepare(
            m_db, "INSERT INTO clients(employer, folder, name, added_at) VALUES(?1, ?2, ?3, ?4)");
        if (!stmt) return store_failure(stmt);
        // No number is stored as NULL and not as an empty text: UNIQUE lets many NULLs stand side
        // by side, while two empty texts would collide.
        std::optional<std::string> employer;
        if (!identity.employer.empty()) employer = identity.employer;
        stmt->bind_maybe(1, employer).bind(2, identity.folder).bind(3, identity.name).bind(4, now);
        if (auto r = stmt->run(); !r) return store_failure(r);
        // Built from the values just inserted, with no read time yet; the common path below fills
        // that in if the client was read.
        found = Client{m_db.last_insert_id(), identity.employer, identity.folder, identity.name, now, {}};
    }
    Client& c = *found;
    // A client first known by folder alone gains its number here, and from then on is found by it.
    if (!identity.employer.empty()) c.employer = identity.employer;
    // An imported client keeps the folder this computer knows it by.
    if (place != Place::imported || c.folder.empty()) c.folder = identity.folder;
    // An empty name does not erase a known one.
    if (!identity.name.empty() || c.name.empty()) c.name = identity.name;
    if (place == Place::read) c.read_at = now;
    // Another row may hold this folder without a number (added from a payroll
    // root before it was read): this client takes its place.
    if (!c.employer.empty()) {
        // The id test protects the client itself: when it was found by folder, its row still has a
        // NULL number until the UPDATE below and would match. The NOT EXISTS test spares a row
        // that already has years, because deleting it would cascade to all the work kept there.
        auto stmt = sql::Statement::prepare(m_db,
                                            "DELETE FROM clients WHERE folder = ?1 AND employer IS NULL "
                                            "AND id <> ?2 AND NOT EXISTS (SELECT 1 FROM years WHERE "
                                            "years.client_id = clients.id)");
        if (!stmt) return store_failure(stmt);
        if (auto r = stmt->bind(1, c.folder).bind(2, c.id).run(); !r) return store_failure(r);
    }
    // Runs for a new row as well: the INSERT did not set read_at, and this is what stores it.
    auto update = sql::Statement::prepare(
        m_db, "UPDATE clients SET employer = ?2, folder = ?3, name = ?4, read_at = ?5 WHERE id = ?1");
    if (!update) return store_failure(update);
    std::optional<std::string> employer;
    if (!c.employer.empty()) employer = c.employer;
    update->bind(1, c.id).bind_maybe(2, employer).bind(3, c.folder).bind(4, c.name);
    if (c.read_at)
        update->bind(5, *c.read_at);
    else
        update->bind_null(5);
    if (auto r = update->run(); !r) return store_failure(r);
    return c;
}

// The most recently read come first; a client never read takes the place of its added time, and
// the higher id settles a tie.
Result<std::vector<Client>> ClientStore::clients() const {
    auto stmt = sql::Statement::prepare(m_db,
                                        "SELECT id, employer, folder, name, added_at, read_at FROM clients "
                                        "ORDER BY COALESCE(read_at, added_at) DESC, id DESC");
    if (!stmt) return store_failure(stmt);
    std::vector<Client> out;
    for (;;) {
        auto row = stmt->step();
        if (!row) return store_failure(row);
        if (!*row) break;
        out.push_back(client_of(*stmt));
    }
    return out;
}

// An unknown id is no failure: it gives a good result that holds an empty optional, so callers
// must test both levels.
Result<std::optional<Client>> ClientStore::client(std::int64_t id) const {
    auto stmt = sql::Statement::prepare(m_db,
                                        "SELECT id, employer, folder, name, added_at, read_at FROM clients "
                                        "WHERE id = ?1");
    if (!stmt) return store_failure(stmt);
    stmt->bind(1, id);
    auto row = stmt->step();
    if (!row) return store_failure(row);
    if (!*row) return std::optional<Client>();
    return std::optional<Client>(client_of(*stmt));
}

// Newest year first. A client that is unknown or has no work gives an empty list.
Result<std::vector<int>> ClientStore::years(std::int64_t client_id) const {
    auto stmt =
        sql::Statement::prepare(m_db, "SELECT year FROM years WHERE client_id = ?1 ORDER BY year DESC");
    if (!stmt) return store_failure(stmt);
    stmt->bind(1, client_id);
    std::vector<int> out;
    for (;;) {
        auto row = stmt->step();
        if (!row) return store_failure(row);
        if (!*row) break;
        out.push_back(static_cast<int>(stmt->number(0)));
    }
    return out;
}

// Gathers one year from six tables, one block each, so that a statement is finished before the
// next begins. A failure in any block fails the whole call; no partly filled year is returned as
// good.
Result<YearWork> ClientStore::year_work(std::int64_t client_id, int year) const {
    YearWork work;
    work.year = year;
    {
        auto stmt = sql::Statement::prepare(m_db,
                                            "SELECT form, include_no_cnas, read_at, errors, warnings, lines "
                                            "FROM years WHERE client_id = ?1 AND year = ?2");
        if (!stmt) return store_failure(stmt);
        stmt->bind(1, client_id).bind(2, std::int64_t{year});
        auto row = stmt->step();
        if (!row) return store_failure(row);
        // A year never saved gives blank work with the year set. The other tables need no look,
        // since their rows cannot exist without this one.
        if (!*row) return work;
        if (!stmt->is_null(0)) work.form = stmt->text(0);
        work.include_no_cnas = stmt->number(1) != 0;
        if (!stmt->is_null(2)) work.status.read_at = stmt->number(2);
        work.status.errors = stmt->number(3);
        work.status.warnings = stmt->number(4);
        work.status.lines = stmt->number(5);
    }
    {
        // Sorted by the rest of the primary key, so the order is fixed and two exports of
        // unchanged work list the corrections alike.
        auto stmt =
            sql::Statement::prepare(m_db,
                                    "SELECT matricule, field, value, scanned, at, person FROM corrections "
                                    "WHERE client_id = ?1 AND year = ?2 ORDER BY matricule, field");
        if (!stmt) return store_failure(stmt);
        stmt->bind(1, client_id).bind(2, std::int64_t{year});
        for (;;) {
            auto row = stmt->step();
            if (!row) return store_failure(row);
            if (!*row) break;
            work.corrections.push_back(
                {stmt->text(0), stmt->text(1), stmt->text(2), stmt->text(3), stmt->number(4), stmt->text(5)});
        }
    }
    {
        auto stmt = sql::Statement::prepare(m_db,
                                            "SELECT matricule, at FROM exclusions WHERE client_id = ?1 AND "
                                            "year = ?2 ORDER BY matricule");
        if (!stmt) return store_failure(stmt);
        stmt->bind(1, client_id).bind(2, std::int64_t{year});
        for (;;) {
            auto row = stmt->step();
            if (!row) return store_failure(row);
            if (!*row) break;
            work.excluded.push_back({stmt->text(0), stmt->number(1)});
        }
    }
    {
        // Oldest first; entries with the same time keep the order in which they were inserted,
        // through the id.
        auto stmt = sql::Statement::prepare(m_db,
                                            "SELECT kind, at, files, lines, mass FROM history WHERE "
                                            "client_id = ?1 AND year = ?2 ORDER BY at, id");
        if (!stmt) return store_failure(stmt);
        stmt->bind(1, client_id).bind(2, std::int64_t{year});
        for (;;) {
            auto row = stmt->step();
            if (!row) return store_failure(row);
            if (!*row) break;
            work.history.push_back(
                {stmt->text(0), stmt->number(1), files_of(stmt->text(2)), stmt->number(3), stmt->number(4)});
        }
    }
    {
        // The primary key allows one declaration per client and year, so a single step is enough;
        // no row leaves work.filed unset.
        auto stmt = sql::Statement::prepare(m_db,
                                            "SELECT kind, at, files, employees FROM filed_declarations WHERE "
                                            "client_id = ?1 AND year = ?2");
        if (!stmt) return store_failure(stmt);
        stmt->bind(1, client_id).bind(2, std::int64_t{year});
        auto row = stmt->step();
        if (!row) return store_failure(row);
        if (*row)
            work.filed =
                FiledDeclaration{stmt->text(0), stmt->number(1), files_of(stmt->text(2)), stmt->text(3)};
    }
    {
        // A quarter that was not typed is absent from the list, which is not the same as a mass of
        // 0.
        auto stmt =
            sql::Statement::prepare(m_db,
                                    "SELECT quarter, centimes, at FROM dac_masses WHERE client_id = ?1 "
                                    "AND year = ?2 ORDER BY quarter");
        if (!stmt) return store_failure(stmt);
        stmt->bind(1, client_id).bind(2, std::int64_t{year});
        for (;;) {
            auto row = stmt->step();
            if (!row) return store_failure(row);
            if (!*row) break;
            work.dac.push_back({static_cast<int>(stmt->number(0)), stmt->number(1), stmt->number(2)});
        }
    }
    return work;
}

// Applies a set of changes as one: all are stored or none. What a change leaves unset stays as it
// was, and the rows written share the same now, apart from learned names that bring their own
// time.
Result<void> ClientStore::save(std::int64_t client_id, int year, YearChanges const& changes, Millis now) {
    sql::Transaction tx(m_db);
    if (auto r = tx.begin(); !r) return store_failure(r);
    if (auto r = ensure_year(m_db, client_id, year); !r) return store_failure(r);
    std::int64_t const y = year;
    // Comes before the other changes, so that corrections and exclusions sent in the same call
    // survive it. It clears those two tables only: the form, history, filed declaration and masses
    // of the year stay.
    if (changes.discard) {
        for (char const* text : {"DELETE FROM corrections WHERE client_id = ?1 AND year = ?2",
                                 "DELETE FROM exclusions WHERE client_id = ?1 AND year = ?2"}) {
            auto stmt = sql::Statement::prepare(m_db, text);
            if (!stmt) return store_failure(stmt);
            if (auto r = stmt->bind(1, client_id).bind(2, y).run(); !r) return store_failure(r);
        }
    }
    if (changes.form) {
        auto stmt =
            sql::Statement::prepare(m_db, "UPDATE years SET form = ?3 WHERE client_id = ?1 AND year = ?2");
        if (!stmt) return store_failure(stmt);
        if (auto r = stmt->bind(1, client_id).bind(2, y).bind(3, *changes.form).run(); !r)
            return store_failure(r);
    }
    if (changes.include_no_cnas) {
        auto stmt = sql::Statement::prepare(
            m_db, "UPDATE years SET include_no_cnas = ?3 WHERE client_id = ?1 AND year = ?2");
        if (!stmt) return store_failure(stmt);
        stmt->bind(1, client_id).bind(2, y).bind(3, std::int64_t{*changes.include_no_cnas ? 1 : 0});
        if (auto r = stmt->run(); !r) return store_failure(r);
    }
    // The status is replaced as a whole, counts and time together; one without a read time sets
    // the column back to NULL.
    if (changes.status) {
        auto stmt = sql::Statement::prepare(m_db,
                                            "UPDATE years SET read_at = ?3, errors = ?4, warnings = ?5, "
                                            "lines = ?6 WHERE client_id = ?1 AND year = ?2");
        if (!stmt) return store_failure(stmt);
        auto const& s = *changes.status;
        stmt->bind(1, client_id).bind(2, y);
        if (s.read_at)
            stmt->bind(3, *s.read_at);
        else
            stmt->bind_null(3);
        stmt->bind(4, s.errors).bind(5, s.warnings).bind(6, s.lines);
        if (auto r = stmt->run(); !r) return store_failure(r);
    }
    if (!changes.corrections.empty()) {
        auto put = sql::Statement::prepare(
            m_db,
            "INSERT INTO corrections(client_id, year, matricule, field, value, scanned, at, person) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT DO UPDATE SET value = "
            "excluded.value, scanned = excluded.scanned, at = excluded.at, person = "
            "excluded.person");
        auto drop = sql::Statement::prepare(m_db,
                                            "DELETE FROM corrections WHERE client_id = ?1 AND year = ?2 AND "
                                            "matricule = ?3 AND field = ?4");
        if (!put) return store_failure(put);
        if (!drop) return store_failure(drop);
        for (auto const& c : changes.corrections) {
            // A correction without a value means take it back, so its row is deleted. Deleting one
            // that is not there changes nothing and is no error.
            sql::Statement& stmt = c.value ? *put : *drop;
            stmt.bind(1, client_id).bind(2, y).bind(3, c.matricule).bind(4, c.field);
            // Parameters 5 to 8 exist only in the INSERT; the DELETE ends at 4.
            if (c.value) stmt.bind(5, *c.value).bind(6, c.scanned).bind(7, now).bind(8, c.person);
            if (auto r = stmt.run(); !r) return store_failure(r);
        }
    }
    if (!changes.dac.empty()) {
        auto put = sql::Statement::prepare(m_db,
                                           "INSERT INTO dac_masses(client_id, year, quarter, centimes, at) "
                                           "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT DO UPDATE SET centimes = "
                                           "excluded.centimes, at = excluded.at");
        auto drop = sql::Statement::prepare(
            m_db, "DELETE FROM dac_masses WHERE client_id = ?1 AND year = ?2 AND quarter = ?3");
        if (!put) return store_failure(put);
        if (!drop) return store_failure(drop);
        for (auto const& d : changes.dac) {
            // As for corrections: no amount removes the quarter's row, while an amount of 0 is
            // stored as a typed mass.
            sql::Statement& stmt = d.centimes ? *put : *drop;
            stmt.bind(1, client_id).bind(2, y).bind(3, std::int64_t{d.quarter});
            if (d.centimes) stmt.bind(4, *d.centimes).bind(5, now);
            if (auto r = stmt.run(); !r) return store_failure(r);
        }
    }
    for (auto const& e : changes.exclusions) {
        // The DELETE has no use for the time, but its ?4 = ?4, true for any number, gives it a
        // fourth parameter so that one chain of binds serves both texts. Excluding someone twice
        // keeps the first time.
        auto stmt = sql::Statement::prepare(
            m_db,
            e.excluded
                ? "INSERT OR IGNORE INTO exclusions(client_id, year, matricule, at) VALUES(?1, ?2, ?3, ?4)"
                : "DELETE FROM exclusions WHERE client_id = ?1 AND year = ?2 AND matricule = ?3 AND "
                  "?4 = ?4");
        if (!stmt) return store_failure(stmt);
        if (auto r = stmt->bind(1, client_id).bind(2, y).bind(3, e.matricule).bind(4, now).run(); !r)
            return store_failure(r);
    }
    if (!changes.learned.empty()) {
        // An equal time replaces here, while merge asks for a strictly later one. With a form
        // stored at 100, one at 100 or 101 takes over and one at 99 is ignored without an error.
        // So of two forms taught in the same millisecond, the last one stands.
        auto put = sql::Statement::prepare(m_db,
                                           "INSERT INTO learned_names(arabic, latin, at) VALUES(?1, ?2, ?3) "
                                           "ON CONFLICT(arabic) DO UPDATE SET latin = excluded.latin, at = "
                                           "excluded.at WHERE excluded.at >= learned_names.at");
        if (!put) return store_failure(put);
        for (auto const& name : changes.learned) {
            // A time of 0 means that the caller gave none, and the moment of saving is used.
            put->bind(1, name.arabic).bind(2, name.latin).bind(3, name.at == 0 ? now : name.at);
            if (auto r = put->run(); !r) return store_failure(r);
        }
    }
    if (auto r = tx.commit(); !r) return store_failure(r);
    return {};
}

// Shared by every client, hence no client id. The order by key keeps exports steady.
Result<std::vector<LearnedName>> ClientStore::learned_names() const {
    auto stmt = sql::Statement::prepare(m_db, "SELECT arabic, latin, at FROM learned_names ORDER BY arabic");
    if (!stmt) return store_failure(stmt);
    std::vector<LearnedName> out;
    for (;;) {
        auto row = stmt->step();
        if (!row) return store_failure(row);
        if (!*row) break;
        out.push_back({stmt->text(0), stmt->text(1), stmt->number(2)});
    }
    return out;
}

// The same kind, time and files for a year count as the same event: a repeat is ignored, and the
// lines and mass stored first are kept even if the new ones differ.
Result<void> ClientStore::add_history(std::int64_t client_id, int year, HistoryEntry const& entry) {
    sql::Transaction tx(m_db);
    if (auto r = tx.begin(); !r) return store_failure(r);
    if (auto r = ensure_year(m_db, client_id, year); !r) return store_failure(r);
    auto stmt = sql::Statement::prepare(m_db,
                                        "INSERT OR IGNORE INTO history(client_id, year, kind, at, files, "
                                        "lines, mass) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    if (!stmt) return store_failure(stmt);
    stmt->bind(1, client_id).bind(2, std::int64_t{year}).bind(3, entry.kind).bind(4, entry.at);
    stmt->bind(5, files_text(entry.files)).bind(6, entry.lines).bind(7, entry.mass);
    if (auto r = stmt->run(); !r) return store_failure(r);
    if (auto r = tx.commit(); !r) return store_failure(r);
    return {};
}

// Replaces the year's earlier declaration whatever the two times are, unlike merge_year, which
// keeps the later one. The employees text is stored unchecked; filed_json exports the declaration
// as null if that text is not a JSON list, so pass what filed_employees_text gives.
Result<void> ClientStore::file_declaration(std::int64_t client_id, int year, FiledDeclaration const& filed) {
    sql::Transaction tx(m_db);
    if (auto r = tx.begin(); !r) return store_failure(r);
    if (auto r = ensure_year(m_db, client_id, year); !r) return store_failure(r);
    auto stmt =
        sql::Statement::prepare(m_db,
                                "INSERT OR REPLACE INTO filed_declarations(client_id, year, kind, at, "
                                "files, employees) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!stmt) return store_failure(stmt);
    stmt->bind(1, client_id).bind(2, std::int64_t{year}).bind(3, filed.kind).bind(4, filed.at);
    stmt->bind(5, files_text(filed.files)).bind(6, filed.employees);
    if (auto r = stmt->run(); !r) return store_failure(r);
    if (auto r = tx.commit(); !r) return store_failure(r);
    return {};
}

// One DELETE is enough: the foreign keys carry it on to the years, and from there to corrections,
// exclusions, history, declarations and masses. Learned names belong to no client and stay. An
// unknown id deletes nothing and still succeeds.
Result<void> ClientStore::remove(std::int64_t client_id) {
    sql::Transaction tx(m_db);
    if (auto r = tx.begin(); !r) return store_failure(r);
    auto stmt = sql::Statement::prepare(m_db, "DELETE FROM clients WHERE id = ?1");
    if (!stmt) return store_failure(stmt);
    if (auto r = stmt->bind(1, client_id).run(); !r) return store_failure(r);
    if (auto r = tx.commit(); !r) return store_failure(r);
    return {};
}

// Adds an imported year to the stored one without deleting a row: what the import lacks stays. It
// must run inside merge's transaction, because a failure halfway would otherwise leave the year
// half merged.
Result<void> ClientStore::merge_year(std::int64_t client_id, YearWork const& work) {
    std::int64_t const y = work.year;
    if (auto r = ensure_year(m_db, client_id, work.year); !r) return r;
    if (work.form) {
        // A form carries no time to compare, so the one already on this computer wins and the
        // import only fills a gap.
        auto stmt = sql::Statement::prepare(
            m_db, "UPDATE years SET form = ?3 WHERE client_id = ?1 AND year = ?2 AND form IS NULL");
        if (!stmt) return stmt.failure();
        if (auto r = stmt->bind(1, client_id).bind(2, y).bind(3, *work.form).run(); !r) return r;
    }
    {
        // SQLite works out every right-hand side from the old row, so the CASE tests see read_at
        // as it was before COALESCE fills it. Stored read_at 500 with 2 errors, imported 900 with
        // 0: 500 and 2 stay. Stored NULL: 900 and 0 are taken together. The counts thus always
        // belong to the read time beside them. MAX keeps the flag set if either side has it.
        auto stmt = sql::Statement::prepare(
            m_db,
            "UPDATE years SET include_no_cnas = MAX(include_no_cnas, ?3), read_at = COALESCE(read_at, ?4), "
            "errors = CASE WHEN read_at IS NULL THEN ?5 ELSE errors END, warnings = CASE WHEN read_at IS "
            "NULL THEN ?6 ELSE warnings END, lines = CASE WHEN read_at IS NULL THEN ?7 ELSE lines END WHERE "
            "client_id = ?1 AND year = ?2");
        if (!stmt) return stmt.failure();
        stmt->bind(1, client_id).bind(2, y).bind(3, std::int64_t{work.include_no_cnas ? 1 : 0});
        if (work.status.read_at)
            stmt->bind(4, *work.status.read_at);
        else
            stmt->bind_null(4);
        stmt->bind(5, work.status.errors).bind(6, work.status.warnings).bind(7, work.status.lines);
        if (auto r = stmt->run(); !r) return r;
    }
    // A correction stored at 200 stays when the import brings one at 150, and gives way to one at
    // 250. The person goes along with the value, so the pair is never mixed from two sources.
    for (auto const& c : work.corrections) {
        // The newer of the two wins; the same one twice changes nothing.
        auto stmt = sql::Statement::prepare(
            m_db,
            "INSERT INTO corrections(client_id, year, matricule, field, value, scanned, at, person) "
            "VALUES(?1, "
            "?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT DO UPDATE SET value = excluded.value, scanned = "
            "excluded.scanned, at = excluded.at, person = excluded.person WHERE excluded.at > "
            "corrections.at");
        if (!stmt) return stmt.failure();
        stmt->bind(1, client_id).bind(2, y).bind(3, c.matricule).bind(4, c.field);
        stmt->bind(5, c.value).bind(6, c.scanned).bind(7, c.at).bind(8, c.person);
        if (auto r = stmt->run(); !r) return r;
    }
    // Exclusions add up: someone excluded on either side ends up excluded, and a stored row keeps
    // its own time.
    for (auto const& e : work.excluded) {
        auto stmt = sql::Statement::prepare(
            m_db, "INSERT OR IGNORE INTO exclusions(client_id, year, matricule, at) VALUES(?1, ?2, ?3, ?4)");
        if (!stmt) return stmt.failure();
        if (auto r = stmt->bind(1, client_id).bind(2, y).bind(3, e.matricule).bind(4, e.at).run(); !r)
            return r;
    }
    // The UNIQUE key leaves out entries already present, so importing a backup twice does not
    // double the history. This rests on files_text giving the same text for the same files.
    for (auto const& h : work.history) {
        auto stmt = sql::Statement::prepare(m_db,
                                            "INSERT OR IGNORE INTO history(client_id, year, kind, at, files, "
                                            "lines, mass) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        if (!stmt) return stmt.failure();
        stmt->bind(1, client_id).bind(2, y).bind(3, h.kind).bind(4, h.at);
        stmt->bind(5, files_text(h.files)).bind(6, h.lines).bind(7, h.mass);
        if (auto r = stmt->run(); !r) return r;
    }
    if (work.filed) {
        // The later of the two filings is the one the fund holds.
        auto stmt = sql::Statement::prepare(
            m_db,
            "INSERT INTO filed_declarations(client_id, year, kind, at, files, employees) VALUES(?1, ?2, ?3, "
            "?4, ?5, ?6) ON CONFLICT DO UPDATE SET kind = excluded.kind, at = excluded.at, files = "
            "excluded.files, employees = excluded.employees WHERE excluded.at > filed_declarations.at");
        if (!stmt) return stmt.failure();
        auto const& f = *work.filed;
        stmt->bind(1, client_id).bind(2, y).bind(3, f.kind).bind(4, f.at);
        stmt->bind(5, files_text(f.files)).bind(6, f.employees);
        if (auto r = stmt->run(); !r) return r;
    }
    for (auto const& d : work.dac) {
        // As for corrections: the newer mass wins, the same one twice changes nothing.
        auto stmt = sql::Statement::prepare(m_db,
                                            "INSERT INTO dac_masses(client_id, year, quarter, centimes, at) "
                                            "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT DO UPDATE SET centimes = "
                                            "excluded.centimes, at = excluded.at WHERE excluded.at > "
                                            "dac_masses.at");
        if (!stmt) return stmt.failure();
        stmt->bind(1, client_id)
            .bind(2, y)
            .bind(3, std::int64_t{d.quarter})
            .bind(4, d.centimes)
            .bind(5, d.at);
        if (auto r = stmt->run(); !r) return r;
    }
    return {};
}

// The import is one transaction over the client, the years and the names. The id inside the given
// client is not used, as it comes from another database; the rows go under the id found or created
// here.
Result<Client> ClientStore::merge(Client const& client, std::vector<YearWork> const& years,
                                  std::vector<LearnedName> const& learned) {
    sql::Transaction tx(m_db);
    if (auto r = tx.begin(); !r) return store_failure(r);
    // The added time stands in for now, which here only dates a newly inserted client:
    // Place::imported leaves read_at alone.
    auto found =
        find_or_add_within({client.employer, client.folder, client.name}, client.added_at, Place::imported);
    if (!found) return found;
    for (auto const& work : years) {
        if (auto r = merge_year(found->id, work); !r) return store_failure(r);
    }
    if (!learned.empty()) {
        // The newer form wins, as when the page teaches one; the same one twice changes nothing.
        auto put = sql::Statement::prepare(m_db,
                                           "INSERT INTO learned_names(arabic, latin, at) VALUES(?1, ?2, ?3) "
                                           "ON CONFLICT(arabic) DO UPDATE SET latin = excluded.latin, at = "
                                           "excluded.at WHERE excluded.at > learned_names.at");
        if (!put) return store_failure(put);
        for (auto const& name : learned) {
            // The time is bound as it is, even 0, where save would put the present one: an undated
            // name from a backup must not pass for the newest.
            put->bind(1, name.arabic).bind(2, name.latin).bind(3, name.at);
            if (auto r = put->run(); !r) return store_failure(r);
        }
    }
    if (auto r = tx.commit(); !r) return store_failure(r);
    return found;
}

// Accepts "BEN ALI" and "D'ARC"; refuses "Ben" for its small letters and "-ALI" for its first
// character. The emptiness test has to come first, because text[0] of an empty view is out of
// bounds. The limit is the one read_export applies to the Arabic form.
bool is_writable_latin_name(std::string_view text) {
    if (text.empty() || text.size() > learned_name_limit || text[0] < 'A' || text[0] > 'Z') return false;
    // Compares byte by byte without the locale, so an accented letter, several bytes in UTF-8, is
    // refused on every system.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == ' ' || c == '-' || c == '\''; });
}

}  // namespace quartalo::clients
