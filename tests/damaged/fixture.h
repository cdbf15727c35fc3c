#pragma once

// Scratch folders and byte patches for the damaged-input tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dbf/dbf.h"
#include "base/path_text.h"
#include "dbfwrite/dbf_writer.h"
#include "test_system.h"

namespace quartalo::damaged {

/// A fresh folder under the temporary directory, removed with its contents.
class Scratch {
public:
    Scratch() : m_path(test_support::make_scratch_folder("quartalo-damaged")) {}
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    std::string path() const { return base::path_text(m_path); }
    std::string path(std::string_view name) const { return base::path_text(m_path / base::path_from_text(name)); }
    std::string write(std::string_view name, std::string_view bytes) const {
        dbfwrite::write_file(path(name), bytes);
        return path(name);
    }

private:
    std::filesystem::path m_path;
};

inline void put_u16le(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

/// What reading a table to its end gave: the failure text of the open or of
/// a read, and the records read before it.
struct ReadOutcome {
    std::optional<std::string> failure;
    std::vector<dbf::DbfRecord> records;
};

/// Opens and reads a table to its end; stops after `limit` records.
inline ReadOutcome read_table(std::string const& path, std::size_t limit = 1'000'000) {
    ReadOutcome out;
    auto table = dbf::open_table(path);
    if (!table) {
        out.failure = table.error();
        return out;
    }
    while (out.records.size() < limit) {
        auto next = dbf::next_record(*table);
        if (!next) {
            out.failure = next.error();
            return out;
        }
        if (!next->has_value()) {
            // Once at the end, the table stays there.
            auto again = dbf::next_record(*table);
            EXPECT_TRUE(again && !again->has_value());
            return out;
        }
        out.records.push_back(std::move(**next));
    }
    ADD_FAILURE() << "more than " << limit << " records";
    return out;
}

inline bool is_null(dbf::DbfRecord const& record, std::size_t field) {
    return std::holds_alternative<dbf::Null>(record.fields.at(field).second);
}

}  // namespace quartalo::damaged
