#pragma once

// The inside of an open table, shared by the table and memo readers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbf/dbf.h"
#include "base/file.h"
#include "dbf/memo.h"

namespace quartalo::dbf {

/// How a field's bytes become a value.
enum class FieldKind { text, date, logical, number, memo };

/// Where a field lies in a record and how it decodes.
struct FieldLayout {
    std::size_t offset;
    std::size_t length;
    FieldKind kind;
    bool fits;  // false when the descriptors run past the record length
};

/// What an open table holds: its files, its layout and its read-ahead.
class DbfTableImpl {
public:
    base::FileHandle m_file;
    std::vector<DbfField> m_fields;
    std::vector<FieldLayout> m_layout;
    std::uint16_t m_record_length = 0;
    std::optional<MemoFile> m_memo;

    // Records are read ahead in large pieces; these track the unread part.
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_buffer_capacity = 0;
    std::size_t m_buffer_begin = 0;
    std::size_t m_buffer_end = 0;
    bool m_file_exhausted = false;
    bool m_at_end = false;
};

}  // namespace quartalo::dbf
