#pragma once

// A small dBase writer for test fixtures and the sample folders. It writes
// exactly the layout the reader expects and nothing more; it is not used by
// the program itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quartalo::dbfwrite {

struct FieldSpec {
    std::string name;  // at most 11 bytes
    char type;         // 'C', 'N', 'D', 'L', 'M', ...
    std::uint8_t length;
};

/// Builds a table file in memory. Values are raw bytes (already in the
/// table's code page); they are padded with blanks (numbers and memo block
/// numbers to the right, everything else to the left) or cut to the field.
class TableBuilder {
public:
    explicit TableBuilder(std::vector<FieldSpec> fields);

    /// One record, one value per field in order; missing values are blank.
    TableBuilder& add(std::vector<std::string> const& values, bool deleted = false);
    /// A record given as its raw bytes after the deletion flag.
    TableBuilder& add_raw(char flag, std::string_view bytes);

    std::uint16_t record_length() const { return m_record_length; }
    std::size_t record_count() const { return m_records; }

    /// The whole file: header, descriptors, terminator, records, then 0x1A.
    std::string bytes(bool end_marker = true) const;

private:
    std::vector<FieldSpec> m_fields;
    std::uint16_t m_record_length;
    std::size_t m_records = 0;
    std::string m_data;
};

/// Builds a memo file: block 0 is the header, texts start at block 1.
class MemoBuilder {
public:
    MemoBuilder();
    /// Appends a memo and returns its block number.
    std::uint64_t add(std::string_view text);
    std::string const& bytes() const { return m_data; }

private:
    std::string m_data;
};

/// Writes bytes to a file, replacing it; throws std::runtime_error on failure.
void write_file(std::string const& path, std::string_view bytes);

/// UTF-8 text to windows-1256 bytes; characters outside the code page become '?'.
std::string to_windows_1256(std::string_view utf8);

}  // namespace quartalo::dbfwrite
