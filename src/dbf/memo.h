#pragma once

// The memo file (.DBT) beside a table: 512-byte blocks, each memo starting
// two bytes into its block and running to the first 0x1A.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/file.h"
#include "base/result.h"

namespace quartalo::dbf {

/// The open memo file of a table. Move-only; closes the file when it goes.
class MemoFile {
public:
    /// Size of a memo block; a block's number times this is its offset.
    static constexpr std::uint64_t block_size = 512;
    /// The most bytes taken from the start of a block, its two leading bytes included.
    static constexpr std::size_t max_memo_read = 65536;

    MemoFile(base::FileHandle file, std::string path);
    MemoFile(MemoFile&&) noexcept;
    MemoFile& operator=(MemoFile&&) noexcept;
    MemoFile(MemoFile const&) = delete;
    MemoFile& operator=(MemoFile const&) = delete;
    ~MemoFile();

    /// The path the memo file was opened by.
    std::string const& path() const { return m_path; }

    /// The undecoded text bytes of the memo at a block (block above 0). The
    /// view stays valid until the next call.
    Result<std::string_view> read_text_bytes(std::uint64_t block);

    /// The same, for a reader that drops failures: 0 with the bytes in
    /// `text`, or the system's error code. Answered without building a
    /// Result, since it runs once for every pay record.
    int read_text_bytes(std::uint64_t block, std::string_view& text);

private:
    bool load_window(std::uint64_t offset, std::size_t size, int& error);

    base::FileHandle m_file;
    std::string m_path;
    // Memos are read through a window over the file rather than one read per
    // memo; a pay table's memos lie one after another, so one read serves many.
    std::unique_ptr<char[]> m_window;
    std::size_t m_window_capacity = 0;
    std::uint64_t m_window_start = 0;
    std::size_t m_window_length = 0;
    bool m_window_valid = false;
    bool m_window_reaches_end = false;
    std::size_t m_read_size;
};

/// The decoded memo text at a block, possibly empty, or a failure text.
Result<std::string> read_memo(std::optional<MemoFile>& memo, std::uint64_t block);

}  // namespace quartalo::dbf
