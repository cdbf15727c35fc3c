/*
 * Turns SQLite's C calls and result codes into owning handles and Result values. A Database owns
 * the connection, a Statement prepared on it goes through bind, step and column reads, and a
 * Transaction brackets such work with begin() and commit(). Bind errors are held back until the
 * next step(), so binds can be chained without checks. Transaction keeps a plain pointer to its
 * Database, which must stay in place and outlive it.
 */
#include "clients/sqlite.h"

#include <sqlite3.h>

namespace quartalo::clients::sql {
namespace {

Failure sqlite_failure(sqlite3* db, int code) {
    // With no connection to ask, the text comes from the code alone. The string is a copy, since
    // SQLite may overwrite its own message on the next call.
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return fail(text);
}

}  // namespace

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // The close_v2 form tolerates statements not yet finalized: the connection lingers until
        // the last one goes.
        if (m_db) sqlite3_close_v2(m_db);
        m_db = other.m_db;
        other.m_db = nullptr;
    }
    return *this;
}

Database::~Database() {
    if (m_db) sqlite3_close_v2(m_db);
}

Result<Database> Database::open(std::string const& path, bool create) {
    sqlite3* raw = nullptr;
    int const flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    int const code = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Database db(raw);  // owns the connection even when the open failed
    if (code != SQLITE_OK) return sqlite_failure(raw, code);
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

Result<void> Database::exec(char const* fixed_sql) const {
    int const code = sqlite3_exec(m_db, fixed_sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return sqlite_failure(m_db, code);
    return {};
}

std::string Database::last_error() const {
    return m_db ? sqlite3_errmsg(m_db) : "no database";
}

std::int64_t Database::last_insert_id() const {
    return sqlite3_last_insert_rowid(m_db);
}

Statement::~Statement() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

Result<Statement> Statement::prepare(Database const& db, char const* fixed_sql) {
    sqlite3_stmt* raw = nullptr;
    int const code = sqlite3_prepare_v2(db.get(), fixed_sql, -1, &raw, nullptr);
    Statement stmt(raw, db.get());
    if (code != SQLITE_OK) return sqlite_failure(db.get(), code);
    return stmt;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go before step().
    int const code =
        sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    // The first error is kept; a later good bind does not hide it.
    if (code != SQLITE_OK && m_bind_error == 0) m_bind_error = code;
    return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
    int const code = sqlite3_bind_int64(m_stmt, index, number);
    if (code != SQLITE_OK && m_bind_error == 0) m_bind_error = code;
    return *this;
}

Statement& Statement::bind_null(int index) {
    int const code = sqlite3_bind_null(m_stmt, index);
    if (code != SQLITE_OK && m_bind_error == 0) m_bind_error = code;
    return *this;
}

Result<bool> Statement::step() {
    if (m_bind_error != 0) return fail(sqlite3_errstr(m_bind_error));
    int const code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    return sqlite_failure(m_db, code);
}

Result<void> Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) {
            // The failure already holds its text, so resetting here does not lose it.
            reset();
            return row.failure();
        }
        if (!*row) {
            reset();
            return {};
        }
    }
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    // Without this, one bad bind would fail every later step().
    m_bind_error = 0;
}

std::string Statement::text(int column) const {
    auto const* bytes = sqlite3_column_text(m_stmt, column);
    // Asked after the text call, which may convert the value and change its size.
    int const size = sqlite3_column_bytes(m_stmt, column);
    return bytes ? std::string(reinterpret_cast<char const*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

std::int64_t Statement::number(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

// Ask before text() or number(): a conversion leaves the reported type undefined.
bool Statement::is_null(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Transaction::~Transaction() {
    if (m_open) (void)m_db->exec("ROLLBACK");
}

Result<void> Transaction::begin() {
    auto begun = m_db->exec("BEGIN IMMEDIATE");
    if (begun) m_open = true;
    return begun;
}

Result<void> Transaction::commit() {
    auto done = m_db->exec("COMMIT");
    // A failed COMMIT leaves m_open set, so the destructor still rolls back.
    if (done) m_open = false;
    return done;
}

}  // namespace quartalo::clients::sql
