#pragma once

// Reading dBase tables (.DTA) and their memo files (.DBT), read only.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "dbf/memo.h"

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

/// How much data a table held, as far as it has been read: the record count
/// its header announces beside the whole records found (deleted ones
/// included), and whether the data ended inside a record. Reading goes on to
/// the end of the data whatever the header says, since some writers leave its
/// count stale; this only tells whether the table looks cut short.
struct TableExtent {
    std::uint32_t announced = 0;
    std::uint64_t whole_records = 0;
    bool last_record_cut = false;

    /// Fewer records than announced, or a last record cut: a longer table is whole.
    bool looks_cut() const { return whole_records < announced || last_record_cut; }
};

class DbfTableImpl;
class RecordView;

/// A field's text as far as it need be decoded: the stored bytes themselves
/// when they are windows-1256 text (no byte-order mark), which a reader whose
/// rules hold for both encodings may read as they are; otherwise the text.
struct StoredText {
    std::string_view bytes;
    bool windows_1256 = false;  // true: the stored bytes; false: UTF-8 text
};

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
    /// The data found so far; the whole table's once reading has met its end.
    TableExtent const& extent() const;

private:
    // The reader's own functions reach the inside through this; it is
    // defined in the reader's source alone.
    friend struct TableAccess;
    explicit DbfTable(std::unique_ptr<DbfTableImpl> impl);
    std::unique_ptr<DbfTableImpl> m_impl;
};

/// One live record as stored, its fields decoded only when asked for. It
/// stays valid until the next read of its table; a memo text it gives, until
/// the next memo read.
class RecordView {
public:
    /// The value next_record gives the field at this position.
    DbfValue value(std::size_t field) const;

    /// The field's text as field_text gives it, trimmed: a view into the
    /// stored bytes when they are that text already, else into `scratch`.
    std::string_view text(std::size_t field, std::string& scratch) const;

    /// The field's text before decoding: of a memo, the memo's bytes as
    /// stored, untrimmed; of a character field, its bytes trimmed of the
    /// windows-1256 blanks. Text with a byte-order mark, and every other
    /// field, gives `text`. Lasts as long as a view `text` gives.
    StoredText stored_text(std::size_t field, std::string& scratch) const;

    /// The field's bytes as the record stores them, undecoded and untrimmed,
    /// when they alone decide its value: two records whose bytes are the same
    /// read the same. Nothing for a memo field, whose text lies in the memo
    /// file, and for a field past the record's end.
    std::optional<std::string_view> stored_bytes(std::size_t field) const;

private:
    friend struct TableAccess;
    RecordView(DbfTableImpl& table, char const* bytes) : m_table(&table), m_bytes(bytes) {}
    DbfTableImpl* m_table;
    char const* m_bytes;
};

/// The fields a reader wants of a table, looked up once by name (ASCII case
/// ignored, the first of a name) and then read from each record by their
/// place in the list given. A name the table lacks reads as the empty answer.
class NamedFields {
public:
    NamedFields(DbfTable const& table, std::initializer_list<std::string_view> names);

    /// Every field's trimmed text (RecordView::text), in the order of the
    /// names, read at once. A view lasts until its field is read again or
    /// the table moves on.
    std::span<std::string_view const> texts(RecordView const& record);
    /// The same, reading only the fields at these places in the names; the
    /// others keep what they were last read as.
    std::span<std::string_view const> texts(RecordView const& record,
                                            std::initializer_list<std::size_t> which);
    /// The field at this place in the names as RecordView::stored_text
    /// reads it. Lasts until the field is read again or the table moves on.
    StoredText stored_text(RecordView const& record, std::size_t which);
    /// The field at this place in the names as RecordView::stored_bytes
    /// gives it; nothing when the table lacks the name.
    std::optional<std::string_view> stored_bytes(RecordView const& record, std::size_t which) const;
    /// The value as field_number reads it.
    double number(RecordView const& record, std::size_t which) const;
    /// The value as field_flag reads it.
    bool flag(RecordView const& record, std::size_t which) const;

private:
    void read(RecordView const& record, std::size_t which);

    std::vector<std::optional<std::size_t>> m_positions;
    std::vector<std::string> m_scratch;
    std::vector<std::string_view> m_texts;
    // Memo fields whose text must be kept in its scratch: a view into the
    // memo file's window lasts only until the next memo is read, which is
    // the next memo field of the same record when it has several.
    std::vector<bool> m_keep_memo;
};

/// The full path of the regular file (or link to one) directly inside
/// `folder` whose name is `name` (given in ASCII capitals) when letter case is
/// ignored as the full Unicode upper-case mapping ignores it: pers0.dta,
/// Pers0.Dta and PERS0.DTA are all PERS0.DTA. Nothing when there is none or
/// the folder cannot be listed. Several such files fail with a text naming
/// each: which one was meant cannot be told, and taking whichever the system
/// lists first would read different data on different machines.
Result<std::optional<std::string>> find_file_in_folder(std::string_view folder, std::string_view name);

/// The memo file beside a table path, its stem + ".DBT" found as
/// find_file_in_folder finds it: the opened file, std::nullopt when there is
/// none, or a failure text.
Result<std::optional<MemoFile>> find_memo_file(std::string_view table_path);

/// Opens a table by path, attaching its memo file when it has memo fields.
Result<DbfTable> open_table(std::string_view path);

/// The next live record, std::nullopt at the end of data, or a failure text.
Result<std::optional<DbfRecord>> next_record(DbfTable& table);

/// Like next_record, without decoding: the fields decode when asked for.
Result<std::optional<RecordView>> next_record_view(DbfTable& table);

/// Reads the rest of the data without looking at it, so that extent() tells
/// about the whole table.
Result<void> skip_to_end(DbfTable& table);

/// The position of the first field of that name, ASCII case ignored, as the
/// accessors find it; nothing when the table has none.
std::optional<std::size_t> find_field(DbfTable const& table, std::string_view name);

/// The decoded memo text at a block of the table's memo file, possibly
/// empty, or a failure text ("No memo file open" without one).
Result<std::string> read_memo(DbfTable& table, std::uint64_t block);

/// A value as field_number and field_flag read it.
double number_of(DbfValue const& value);
bool flag_of(DbfValue const& value);

/// A value as field_text gives it: the text of Text and Date, the shortest
/// text of a Number, "T" or "F", and an empty text for Null.
std::string text_of(DbfValue const& value);

/// Accessors by field name, ASCII case ignored; a missing field gives the
/// empty answer (empty text, 0, false).
std::string field_text(DbfRecord const& record, std::string_view name);
double field_number(DbfRecord const& record, std::string_view name);
bool field_flag(DbfRecord const& record, std::string_view name);

}  // namespace quartalo::dbf
