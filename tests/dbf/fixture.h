#pragma once

// Helpers for the reader's tests: a scratch folder and small byte patches.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/path_text.h"
#include "dbf/dbf.h"
#include "dbfwrite/dbf_writer.h"
#include "test_system.h"

namespace quartalo::dbf::testing {

/// A fresh folder under the temporary directory, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder() : m_path(test_support::make_scratch_folder("quartalo-dbf")) {}
    ScratchFolder(ScratchFolder const&) = delete;
    ScratchFolder& operator=(ScratchFolder const&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    /// The path of a file in the folder.
    std::string file(std::string_view name) const {
        return base::path_text(m_path / base::path_from_text(name));
    }

    /// Writes a file into the folder and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const {
        std::string path = file(name);
        dbfwrite::write_file(path, bytes);
        return path;
    }

private:
    std::filesystem::path m_path;
};

/// Sets a little-endian 16-bit value inside a file image.
inline void put_u16le(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

/// The records of a table, read to the end; fails the test on an error.
inline std::vector<DbfRecord> read_all(DbfTable& table) {
    std::vector<DbfRecord> records;
    for (;;) {
        auto next = next_record(table);
        if (!next) {
            ADD_FAILURE() << next.error();
            return records;
        }
        if (!next->has_value()) return records;
        records.push_back(std::move(**next));
    }
}

/// The value of the first field in a record with that exact name.
inline DbfValue value_of(DbfRecord const& record, std::string_view name) {
    for (auto const& [field_name, value] : record.fields)
        if (field_name == name) return value;
    ADD_FAILURE() << "no field " << name;
    return Null{};
}

}  // namespace quartalo::dbf::testing

namespace quartalo::dbf {

// Readable values in assertion messages.
inline void PrintTo(DbfValue const& value, std::ostream* out) {
    std::visit(
        [out](auto const& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Null>)
                *out << "Null";
            else if constexpr (std::is_same_v<V, Text>)
                *out << "Text(\"" << v.value << "\")";
            else if constexpr (std::is_same_v<V, Number>)
                *out << "Number(" << v.value << ")";
            else if constexpr (std::is_same_v<V, Logical>)
                *out << "Logical(" << (v.value ? "true" : "false") << ")";
            else
                *out << "Date(\"" << v.value << "\")";
        },
        value);
}

}  // namespace quartalo::dbf
