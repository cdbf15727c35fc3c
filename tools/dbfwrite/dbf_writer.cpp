/*
 * Builds dBase table and memo files as byte strings in memory, and writes such strings to disk. A
 * table collects fixed-width records first; its header is composed only when the bytes are
 * requested, so the record count is always current. A memo is added before its table record,
 * because the record stores the block number that the memo builder returns. Text is expected in
 * the table's code page already, which the windows-1256 conversion provides.
 */
#include "dbf_writer.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "base/path_text.h"
#include "base/strings.h"
#include "dbf/windows_1256.h"

namespace quartalo::dbfwrite {
namespace {

constexpr std::size_t header_size = 32;
constexpr std::size_t descriptor_size = 32;
constexpr std::size_t memo_block = 512;

void put_u16(std::string& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Low byte first: 0x01020304 is stored as 04 03 02 01.
void put_u32(std::string& out, std::size_t at, std::uint32_t v) {
    put_u16(out, at, v & 0xFFFF);
    put_u16(out, at + 2, v >> 16);
}

bool right_aligned(char type) {
    return type == 'N' || type == 'F' || type == 'M' || type == 'W';
}

}  // namespace

TableBuilder::TableBuilder(std::vector<FieldSpec> fields) : m_fields(std::move(fields)) {
    // Starts at 1 for the deletion flag that precedes the fields. The total must fit the header's
    // 16-bit record length, hence the limit below.
    std::size_t length = 1;
    for (auto const& f : m_fields) length += f.length;
    if (length > 0xFFFF) throw std::invalid_argument("record too long");
    m_record_length = static_cast<std::uint16_t>(length);
}

TableBuilder& TableBuilder::add(std::vector<std::string> const& values, bool deleted) {
    std::string record;
    record.reserve(m_record_length - 1u);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        auto const& f = m_fields[i];
        std::string v = i < values.size() ? values[i] : std::string();
        // An overlong value keeps its leading bytes, numbers included: "12345" in a field of 3
        // becomes "123". Values beyond the last field are ignored.
        if (v.size() > f.length) v.resize(f.length);
        std::string pad(f.length - v.size(), ' ');
        record += right_aligned(f.type) ? pad + v : v + pad;
    }
    return add_raw(deleted ? '*' : ' ', record);
}

TableBuilder& TableBuilder::add_raw(char flag, std::string_view bytes) {
    // Starting from a full-length blank record keeps every record the same size: short input
    // leaves trailing blanks and long input is cut.
    std::string record(m_record_length, ' ');
    record[0] = flag;
    record.replace(1, std::min<std::size_t>(bytes.size(), m_record_length - 1u),
                   bytes.substr(0, m_record_length - 1u));
    m_data += record;
    ++m_records;
    return *this;
}

std::string TableBuilder::bytes(bool end_marker) const {
    // The final 1 is the terminator byte. Six fields give 32 + 6 * 32 + 1 = 225, which is also the
    // offset of the first record.
    std::size_t const header_length = header_size + descriptor_size * m_fields.size() + 1;
    std::string out(header_length, '\0');
    out[0] = 0x03;
    // The year counts from 1900, so 124 is 2024. A fixed date keeps the output identical between
    // runs.
    out[1] = 124;  // last update: 2024-01-01
    out[2] = 1;
    out[3] = 1;
    put_u32(out, 4, static_cast<std::uint32_t>(m_records));
    put_u16(out, 8, static_cast<std::uint32_t>(header_length));
    put_u16(out, 10, m_record_length);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        std::size_t at = header_size + i * descriptor_size;
        auto const& f = m_fields[i];
        // Both counts are capped at 11, so the replacement never changes the size of the header or
        // shifts later descriptors.
        out.replace(at, std::min<std::size_t>(f.name.size(), 11), f.name.substr(0, 11));
        out[at + 11] = f.type;
        out[at + 16] = static_cast<char>(f.length);
    }
    out[header_length - 1] = 0x0D;
    out += m_data;
    if (end_marker) out += '\x1A';
    return out;
}

MemoBuilder::MemoBuilder() : m_data(memo_block, '\0') {
    // The header's next-free block is informative only; the reader ignores it.
    m_data[0] = 1;
}

std::uint64_t MemoBuilder::add(std::string_view text) {
    // The data is always a whole number of blocks, so this division is exact and gives the block
    // where the new memo starts; the first one gets 1.
    std::uint64_t block = m_data.size() / memo_block;
    m_data += "\xFF\xFF";
    m_data += text;
    m_data += "\x1A\x1A";
    // Rounds up to a full block. The markers add 4 bytes, so a text of 508 fills one block
    // exactly, while 509 makes 513 and takes two.
    m_data.resize((m_data.size() + memo_block - 1) / memo_block * memo_block, '\0');
    std::uint32_t next = static_cast<std::uint32_t>(m_data.size() / memo_block);
    put_u32(m_data, 0, next);
    return block;
}

void write_file(std::string const& path, std::string_view bytes) {
    // Binary mode stops Windows from expanding line feeds, which would shift record and block
    // offsets.
    std::ofstream out(base::path_from_text(path), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string to_windows_1256(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Goes through unsigned char so that bytes from 0x80 up are not sign-extended when combined
    // into a code point.
    auto const byte = [utf8](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    for (std::size_t i = 0; i < utf8.size();) {
        // A malformed sequence becomes one '?' for its first byte; the rest
        // are looked at again.
        std::size_t const length = base::utf8_sequence_length(utf8, i);
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        unsigned char const lead = byte(i);
        char32_t cp = length == 4   ? lead & 0x07u
                      : length == 3 ? lead & 0x0Fu
                      : length == 2 ? lead & 0x1Fu
                                    : lead;
        // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9, the letter é.
        for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (byte(i + k) & 0x3Fu);
        i += length;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        for (std::size_t k = 0; k < dbf::windows_1256_high.size(); ++k) {
            if (dbf::windows_1256_high[k] == cp) {
                // The table starts at byte 0x80, so index k stands for byte 0x80 + k. With no
                // match, the '?' set above remains.
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

}  // namespace quartalo::dbfwrite
