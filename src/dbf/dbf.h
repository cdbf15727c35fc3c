#pragma once

// Reading dBase tables (.DTA) and their memo files (.DBT), read only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"

namespace quartalo::dbf {

/// One decoded field value.
struct Null {
    bool operator==(Null const&) const = default;
};
struct Text {
    std::string value;
    bool operator==(Text const&) const = default;
};
struct Number {
    double value;
    bool operator==(Number const&) const = default;
};
struct Logical {
    bool value;
    bool operator==(Logical const&) const = default;
};
struct Date {
    std::string value;  // the stored text, trimmed, not checked
    bool operator==(Date const&) const = default;
};
using DbfValue = std::variant<Null, Text, Number, Logical, Date>;

/// One field descriptor of a table.
struct DbfField {
    std::string name;  // as stored, trailing NULs removed, case kept
    char type;         // the type letter, compared as a character
    std::uint8_t length;
};

/// The decoded live record: one (name, value) pair per descriptor, in order.
struct DbfRecord {
    std::vector<std::pair<std::string, DbfValue>> fields;
};

class DbfTableImpl;

/// An open table, owning its file and its memo file. Move-only.
class DbfTable {
public:
    explicit DbfTable(std::unique_ptr<DbfTableImpl> impl);
    DbfTable(DbfTable&&) noexcept;
    DbfTable& operator=(DbfTable&&) noexcept;
    DbfTable(DbfTable const&) = delete;
    DbfTable& operator=(DbfTable const&) = delete;
    ~DbfTable();

    /// The field descriptors, in the order of the file.
    std::vector<DbfField> const& fields() const;
    /// Bytes per record, the deletion flag included.
    std::uint16_t record_length() const;
    /// Whether a memo file was found and attached when the table was opened.
    bool has_memo_file() const;

    /// The reader's own state; for the reader's sources only.
    DbfTableImpl& impl() { return *m_impl; }

private:
    std::unique_ptr<DbfTableImpl> m_impl;
};

/// Opens a table by path, attaching its memo file when it has memo fields.
Result<DbfTable> open_table(std::string_view path);

/// The next live record, std::nullopt at the end of data, or a failure text.
Result<std::optional<DbfRecord>> next_record(DbfTable& table);

/// Accessors by field name, ASCII case ignored; a missing field gives the
/// empty answer (empty text, 0, false).
std::string field_text(DbfRecord const& record, std::string_view name);
double field_number(DbfRecord const& record, std::string_view name);
bool field_flag(DbfRecord const& record, std::string_view name);

/// Table text to UTF-8: a UTF-8 or UTF-16 byte-order mark selects that
/// encoding, otherwise windows-1256. Never fails.
std::string decode_text(std::span<std::byte const> bytes);
std::string decode_text(std::string_view bytes);

/// Bytes as UTF-8 with each invalid sequence replaced by U+FFFD.
std::string decode_utf8(std::string_view bytes);

/// Removes Unicode White_Space at both ends of a UTF-8 text.
std::string_view trim_white_space(std::string_view text);

/// The decimal grammar of numeric fields; nullopt when the text does not read.
std::optional<double> parse_decimal(std::string_view text);

/// The shortest text that reads back to the same number, with no exponent.
std::string format_number(double value);

}  // namespace quartalo::dbf
