#include "dbf/memo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "dbf/text.h"

namespace quartalo::dbf {
namespace {

constexpr char memo_terminator = '\x1A';
constexpr std::size_t memo_prefix = 2;
// The first read of a memo away from the last one is small: most memos fit
// in a few blocks. Reads that follow on grow, up to the largest window.
constexpr std::size_t smallest_read = 4096;
constexpr std::size_t largest_read = std::size_t{512} * 1024;

}  // namespace

MemoFile::MemoFile(base::FileHandle file, std::string path)
    : m_file(std::move(file)), m_path(std::move(path)), m_read_size(smallest_read) {}

MemoFile::MemoFile(MemoFile&&) noexcept = default;
MemoFile& MemoFile::operator=(MemoFile&&) noexcept = default;
MemoFile::~MemoFile() = default;

bool MemoFile::load_window(std::uint64_t offset, std::size_t size, int& error) {
    if (m_window_capacity < size) {
        m_window = std::make_unique_for_overwrite<char[]>(size);
        m_window_capacity = size;
    }
    base::IoOutcome const got = base::pread_full(m_file, {m_window.get(), size}, offset);
    if (got.error != 0) {
        m_window_valid = false;
        error = got.error;
        return false;
    }
    m_window_start = offset;
    m_window_length = got.count;
    m_window_reaches_end = got.count < size;
    m_window_valid = true;
    return true;
}

Result<std::string_view> MemoFile::read_text_bytes(std::uint64_t block) {
    std::string_view text;
    if (int const error = read_text_bytes(block, text); error != 0) {
        // These are the failures of positioning the file, not of reading it.
        if (error == ESPIPE || error == EINVAL || error == EOVERFLOW)
            return fail("Cannot seek to memo block " + std::to_string(block) + ": " +
                        base::error_text_with_code(error));
        return fail("Cannot read memo block: " + base::error_text_with_code(error));
    }
    return text;
}

int MemoFile::read_text_bytes(std::uint64_t block, std::string_view& text) {
    // A block whose offset does not fit in 64 bits lies past the end of any
    // file; it reads as an empty memo rather than at a wrapped-around offset.
    if (block > std::numeric_limits<std::uint64_t>::max() / block_size) {
        text = {};
        return 0;
    }
    std::uint64_t const offset = block * block_size;

    bool loaded_here = false;
    for (;;) {
        if (m_window_valid && offset >= m_window_start &&
            (offset - m_window_start <= m_window_length || m_window_reaches_end)) {
            std::uint64_t const into = offset - m_window_start;
            std::size_t const have =
                into < m_window_length ? m_window_length - static_cast<std::size_t>(into) : 0;
            std::size_t const take = std::min(have, max_memo_read);
            char const* const start = m_window.get() + (have > 0 ? into : 0);
            // The window answers exactly as a read of the memo's own 64 KiB
            // would when it holds all of them, when the file ends inside it,
            // or when the terminator lies within it.
            bool const whole = have >= max_memo_read || m_window_reaches_end;
            if (take >= memo_prefix) {
                std::size_t const length = take - memo_prefix;
                auto const* end =
                    static_cast<char const*>(std::memchr(start + memo_prefix, memo_terminator, length));
                if (end != nullptr) {
                    text = std::string_view(start + memo_prefix,
                                            static_cast<std::size_t>(end - start) - memo_prefix);
                    return 0;
                }
                if (whole) {
                    text = std::string_view(start + memo_prefix, length);
                    return 0;
                }
            } else if (whole) {
                text = {};
                return 0;
            }
        }

        std::size_t size;
        if (loaded_here) {
            size = std::max(m_read_size, max_memo_read);
        } else {
            bool const follows_on = m_window_valid && offset >= m_window_start &&
                                    offset - m_window_start <= m_window_length + m_read_size;
            m_read_size = follows_on ? std::min(m_read_size * 2, largest_read) : smallest_read;
            size = m_read_size;
        }
        int error = 0;
        if (!load_window(offset, size, error)) return error;
        loaded_here = true;
    }
}

Result<std::string> read_memo(std::optional<MemoFile>& memo, std::uint64_t block) {
    if (!memo) return fail("No memo file open");
    auto bytes = memo->read_text_bytes(block);
    if (!bytes) return std::move(bytes).failure();
    return decode_text(*bytes);
}

}  // namespace quartalo::dbf
