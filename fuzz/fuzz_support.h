#pragma once

// What the fuzz targets share: a scratch folder for the process, the split of
// one input into several files, and a UTF-8 check.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"

namespace quartalo::fuzz {

/// A folder of this process under the temporary directory, removed at exit.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quartalo-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_path = pattern;
    }
    ScratchFolder(ScratchFolder const&) = delete;
    ScratchFolder& operator=(ScratchFolder const&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    std::filesystem::path const& path() const { return m_path; }

    /// Puts `bytes` in the file `name`, or removes the file when there are none to put.
    void place(std::string_view name, std::optional<std::string_view> bytes) const;

private:
    std::filesystem::path m_path;
};

/// The one scratch folder of the process; libFuzzer runs inputs one at a
/// time, so each input simply overwrites the files of the last.
inline ScratchFolder const& scratch() {
    static ScratchFolder const folder;
    return folder;
}

inline void ScratchFolder::place(std::string_view name, std::optional<std::string_view> bytes) const {
    std::filesystem::path const file = m_path / name;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (!bytes) return;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) std::abort();
    if (!bytes->empty() && std::fwrite(bytes->data(), 1, bytes->size(), out) != bytes->size()) std::abort();
    if (std::fclose(out) != 0) std::abort();
}

/// Bit of a part's length word that marks the part as absent.
inline constexpr std::uint32_t absent_bit = 0x80000000u;

/// Cuts an input into `count` parts, each a 32-bit little-endian length and
/// that many bytes (fewer when the input ends). A length with the top bit set,
/// or an input that ends before the length word, gives an absent part; the
/// last part takes whatever is left after its length word.
inline std::vector<std::optional<std::string_view>> split_parts(std::uint8_t const* data, std::size_t size,
                                                                std::size_t count) {
    std::vector<std::optional<std::string_view>> parts;
    std::string_view rest(reinterpret_cast<char const*>(data), size);
    for (std::size_t i = 0; i < count; ++i) {
        if (rest.size() < 4) {
            parts.emplace_back();
            continue;
        }
        std::uint32_t length = 0;
        for (std::size_t b = 0; b < 4; ++b)
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(rest[b])) << (8 * b);
        rest.remove_prefix(4);
        if (length & absent_bit) {
            parts.emplace_back();
            continue;
        }
        std::size_t const take = i + 1 == count ? rest.size() : std::min<std::size_t>(length, rest.size());
        parts.emplace_back(rest.substr(0, take));
        rest.remove_prefix(take);
    }
    return parts;
}

/// Whether `text` is well-formed UTF-8 (no surrogates, no overlong forms).
inline bool is_valid_utf8(std::string_view text) {
    return base::is_valid_utf8(text);
}

}  // namespace quartalo::fuzz
