#pragma once

// Owning handles over an SQLite connection and its statements. Every value
// reaches SQL through a bound parameter: no statement text is ever built from
// what the page or a file sent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quartalo::clients::sql {

/// An open connection, closed when the handle goes. Move-only.
class Database {
public:
    Database() = default;
    Database(Database&& other) noexcept : m_db(other.m_db) { other.m_db = nullptr; }
    Database& operator=(Database&& other) noexcept;
    Database(Database const&) = delete;
    Database& operator=(Database const&) = delete;
    ~Database();

    /// Opens the database file at `path`; creates it when `create` is set.
    static Result<Database> open(std::string const& path, bool create);

    bool is_open() const { return m_db != nullptr; }
    sqlite3* get() const { return m_db; }

    /// Runs statements that take no parameter and return no row (fixed text only).
    Result<void> exec(char const* fixed_sql) const;
    /// The last failure's text from SQLite.
    std::string last_error() const;
    /// The rowid of the last inserted row.
    std::int64_t last_insert_id() const;

private:
    explicit Database(sqlite3* db) : m_db(db) {}
    sqlite3* m_db = nullptr;
};

/// One prepared statement, finalized when the handle goes. Parameters are
/// numbered from 1, columns from 0.
class Statement {
public:
    Statement(Statement&& other) noexcept : m_stmt(other.m_stmt), m_db(other.m_db) { other.m_stmt = nullptr; }
    Statement& operator=(Statement&&) = delete;
    Statement(Statement const&) = delete;
    Statement& operator=(Statement const&) = delete;
    ~Statement();

    /// Prepares the fixed text `fixed_sql`.
    static Result<Statement> prepare(Database const& db, char const* fixed_sql);

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t number);
    Statement& bind_null(int index);
    Statement& bind_maybe(int index, std::optional<std::string> const& text) {
        return text ? bind(index, std::string_view(*text)) : bind_null(index);
    }

    /// Steps once: true when a row stands, false when done; a failure otherwise.
    Result<bool> step();
    /// Steps to the end of a statement that returns no row, then makes it ready to run again.
    Result<void> run();
    /// Makes the statement ready to run again, its parameters cleared.
    void reset();

    std::string text(int column) const;
    std::int64_t number(int column) const;
    bool is_null(int column) const;

private:
    Statement(sqlite3_stmt* stmt, sqlite3* db) : m_stmt(stmt), m_db(db) {}
    sqlite3_stmt* m_stmt = nullptr;
    sqlite3* m_db = nullptr;
    int m_bind_error = 0;
};

/// A transaction, rolled back when it goes without commit(). Taken with
/// BEGIN IMMEDIATE, so that two windows writing wait for each other instead
/// of failing half-way.
class Transaction {
public:
    explicit Transaction(Database const& db) : m_db(&db) {}
    Transaction(Transaction const&) = delete;
    Transaction& operator=(Transaction const&) = delete;
    ~Transaction();

    Result<void> begin();
    Result<void> commit();

private:
    Database const* m_db;
    bool m_open = false;
};

}  // namespace quartalo::clients::sql
