#pragma once

// Reading dBase tables (.DTA) and their memo files (.DBT), read only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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
class RecordView;

/// An open table, owning its file and its memo file. Move-only; only
/// open_table makes one.
class DbfTable {
public:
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

private:
    // The reader's own functions reach the inside through this; it is
    // defined in the reader's source alone.
    friend struct TableAccess;
    explicit DbfTable(std::unique_ptr<DbfTableImpl> impl);
    std::unique_ptr<DbfTableImpl> m_impl;
};

/// One live record as stored, its fields decoded only when asked for: for
/// readers that need a few fields of many records. It stays valid until the
/// next read of its table; a memo text it gives, until the next memo read.
class RecordView {
public:
    /// The value next_record gives the field at this position.
    DbfValue value(std::size_t field) const;

    /// The text field_text gives for the field at this position: a view
    /// into the record when the stored bytes are that text already, else
    /// into `scratch`.
    std::string_view text(std::size_t field, std::string& scratch) const;

    /// For a memo field, the memo's bytes as stored, not decoded; nothing
    /// when the field holds no block or its memo cannot be read.
    std::optional<std::string_view> memo_bytes(std::size_t field) const;

private:
    friend struct TableAccess;
    RecordView(DbfTableImpl& table, char const* bytes) : m_table(&table), m_bytes(bytes) {}
    DbfTableImpl* m_table;
    char const* m_bytes;
};

/// Opens a table by path, attaching its memo file when it has memo fields.
Result<DbfTable> open_table(std::string_view path);

/// The next live record, std::nullopt at the end of data, or a failure text.
Result<std::optional<DbfRecord>> next_record(DbfTable& table);

/// Like next_record, without decoding: the fields decode when asked for.
Result<std::optional<RecordView>> next_record_view(DbfTable& table);

/// The position of the first field of that name, ASCII case ignored, as the
/// accessors find it; nothing when the table has none.
std::optional<std::size_t> find_field(DbfTable const& table, std::string_view name);

/// The decoded memo text at a block of the table's memo file, possibly
/// empty, or a failure text ("No memo file open" without one).
Result<std::string> read_memo(DbfTable& table, std::uint64_t block);

/// A value as field_text gives it: the text of Text and Date, the shortest
/// text of a Number, "T" or "F", and an empty text for Null.
std::string text_of(DbfValue const& value);

/// Accessors by field name, ASCII case ignored; a missing field gives the
/// empty answer (empty text, 0, false).
std::string field_text(DbfRecord const& record, std::string_view name);
double field_number(DbfRecord const& record, std::string_view name);
bool field_flag(DbfRecord const& record, std::string_view name);

}  // namespace quartalo::dbf
