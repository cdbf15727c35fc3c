#include "dbf/dbf.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/file.h"
#include "base/path_text.h"
#include "base/strings.h"
#include "dbf/memo.h"
#include "dbf/text.h"
#include "dbf/text_detail.h"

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
    TableExtent m_extent;

    // Records are read ahead in large pieces; these track the unread part.
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_buffer_capacity = 0;
    std::size_t m_buffer_begin = 0;
    std::size_t m_buffer_end = 0;
    bool m_file_exhausted = false;
    bool m_at_end = false;
};

struct TableAccess {
    static DbfTable make(std::unique_ptr<DbfTableImpl> impl) { return DbfTable(std::move(impl)); }
    static DbfTableImpl& of(DbfTable& table) { return *table.m_impl; }
    static DbfTableImpl const& of(DbfTable const& table) { return *table.m_impl; }
    static RecordView view(DbfTableImpl& table, char const* bytes) { return RecordView(table, bytes); }
    static DbfTableImpl& table_of(RecordView const& view) { return *view.m_table; }
    static char const* bytes_of(RecordView const& view) { return view.m_bytes; }
};

namespace {

constexpr std::size_t header_size = 32;
constexpr std::size_t descriptor_size = 32;
constexpr std::size_t name_width = 11;
constexpr std::size_t type_offset = 11;
constexpr std::size_t length_offset = 16;
constexpr std::size_t record_count_offset = 4;
constexpr std::size_t header_length_offset = 8;
constexpr std::size_t record_length_offset = 10;
// The header, its descriptors and the one terminator byte.
constexpr std::size_t smallest_header_length = header_size + 1;
constexpr char deleted_flag = '*';
// The byte dBase writers append after the last record.
constexpr char end_of_file_mark = '\x1A';
// Records are read in pieces of this size, or of one record if larger.
constexpr std::size_t read_ahead_size = std::size_t{256} * 1024;
/// Text given for a fixed-size read that meets the end of the file.
constexpr std::string_view end_of_file_text = "unexpected end of file";

std::uint16_t read_u16le(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

FieldKind kind_of(char type) {
    switch (type) {
        case 'D':
            return FieldKind::date;
        case 'L':
            return FieldKind::logical;
        case 'N':
            return FieldKind::number;
        case 'M':
        case 'W':
            return FieldKind::memo;
        default:
            return FieldKind::text;  // 'C', and every type letter the reader does not know, 'F' included
    }
}

std::uint32_t read_u32le(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(read_u16le(bytes, offset)) |
           static_cast<std::uint32_t>(read_u16le(bytes, offset + 2)) << 16;
}

std::string failure_text(std::string_view prefix, base::IoOutcome const& got) {
    std::string text(prefix);
    text += got.error != 0 ? base::error_text_with_code(got.error) : std::string(end_of_file_text);
    return text;
}

// Dates, numbers and block numbers are UTF-8 text. They are nearly always
// ASCII, which needs no decoding, so the copy is made only when needed.
template <class F>
auto with_utf8_trimmed(std::string_view raw, F&& use) {
    if (is_ascii(raw)) return use(trim_white_space(raw));
    std::string const decoded = decode_utf8(raw);
    return use(trim_white_space(decoded));
}

// An optional '+' and decimal digits that fit in 64 bits; anything else,
// such as a binary pointer from another writer, is not a block number.
std::optional<std::uint64_t> parse_block_number(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // Nineteen digits or fewer always fit.
    bool const may_overflow = text.size() > 19;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        auto const digit = static_cast<std::uint64_t>(c - '0');
        if (may_overflow && value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

DbfValue decode_text_field(std::string_view raw) {
    // Without a byte-order mark the bytes are windows-1256, where trimming
    // the bytes first gives the same text and spares decoding the padding.
    if (!has_byte_order_mark(raw)) {
        std::string_view const trimmed = trim_windows_1256_white_space(raw);
        if (trimmed.empty()) return Null{};
        return Text{detail::decode_windows_1256(trimmed)};
    }
    std::string text = decode_text(raw);
    std::string_view const trimmed = trim_white_space(text);
    if (trimmed.empty()) return Null{};
    if (trimmed.size() != text.size()) {
        auto const start = static_cast<std::size_t>(trimmed.data() - text.data());
        text.erase(start + trimmed.size());
        text.erase(0, start);
    }
    return Text{std::move(text)};
}

// The block number of a memo field. Such fields hold ASCII digits padded
// with blanks, which need no decoding: the field is decoded as UTF-8 only
// when a byte beyond ASCII may be white space around the number. Digits
// found by the ASCII trim alone are the answer, as a byte beyond ASCII could
// then stand nowhere.
std::optional<std::uint64_t> block_number_of(std::string_view raw) {
    auto const white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0;
    std::size_t end = raw.size();
    // The numbers stand right-aligned: their blanks are counted by words,
    // the first byte that is no blank found by the lowest bit set.
    constexpr std::uint64_t blanks = 0x2020202020202020ull;
    while (end - begin >= 8) {
        std::uint64_t word;
        std::memcpy(&word, raw.data() + begin, sizeof word);
        word ^= blanks;
        if (word != 0) {
            begin += static_cast<std::size_t>(std::countr_zero(word)) / 8;
            break;
        }
        begin += 8;
    }
    while (begin < end && white(raw[begin])) ++begin;
    while (end > begin && white(raw[end - 1])) --end;
    if (std::optional<std::uint64_t> const block = parse_block_number(raw.substr(begin, end - begin)))
        return block;
    if (is_ascii(raw)) return std::nullopt;
    return with_utf8_trimmed(raw, parse_block_number);
}

// The stored bytes of the memo a memo field points at, in `bytes`; false
// for no block or a memo that cannot be read, which leaves only this field
// empty: the rest of the record is still good.
bool memo_bytes_of(DbfTableImpl& table, std::string_view raw, std::string_view& bytes) {
    auto const block = block_number_of(raw);
    if (!block || *block == 0 || !table.m_memo) return false;
    return table.m_memo->read_text_bytes(*block, bytes) == 0;
}

DbfValue decode_memo_field(DbfTableImpl& table, std::string_view raw) {
    std::string_view bytes;
    if (!memo_bytes_of(table, raw, bytes)) return Null{};
    std::string text = decode_text(bytes);
    if (trim_white_space(text).empty()) return Null{};
    return Text{std::move(text)};
}

DbfValue decode_field(DbfTableImpl& table, FieldLayout const& field, char const* record) {
    // Descriptors that claim more bytes than a record holds leave their
    // fields without a value instead of reading past the record.
    if (!field.fits) return Null{};
    std::string_view const raw(record + field.offset, field.length);
    switch (field.kind) {
        case FieldKind::text:
            return decode_text_field(raw);
        case FieldKind::date:
            return with_utf8_trimmed(raw, [](std::string_view text) -> DbfValue {
                if (text.empty()) return Null{};
                return Date{std::string(text)};
            });
        case FieldKind::logical: {
            // A logical field of length 0 stores no answer at all.
            if (raw.empty()) return Null{};
            char const c = raw[0];
            return Logical{c == 'T' || c == 't' || c == 'Y' || c == 'y'};
        }
        case FieldKind::number:
            return with_utf8_trimmed(raw, [](std::string_view text) -> DbfValue {
                if (auto const value = parse_decimal(text)) return Number{*value};
                return Null{};
            });
        case FieldKind::memo:
            return decode_memo_field(table, raw);
    }
    return Null{};
}

// The upper case of a file name, as far as it matters for comparing with a
// name in ASCII capitals under the full Unicode mapping: ASCII letters, and
// the few lower-case letters whose capital is plain ASCII (dotless i, long s,
// sharp s, the Latin ligatures). Every other byte is kept, and being
// non-ASCII it can never match.
std::string upper_for_match(std::string_view name) {
    struct Special {
        std::string_view utf8;
        std::string_view upper;
    };
    static constexpr Special specials[] = {
        {"\xC4\xB1", "I"},      {"\xC5\xBF", "S"},      {"\xC3\x9F", "SS"},      {"\xEF\xAC\x80", "FF"},
        {"\xEF\xAC\x81", "FI"}, {"\xEF\xAC\x82", "FL"}, {"\xEF\xAC\x83", "FFI"}, {"\xEF\xAC\x84", "FFL"},
        {"\xEF\xAC\x85", "ST"}, {"\xEF\xAC\x86", "ST"},
    };
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        char const c = name[i];
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
            ++i;
            continue;
        }
        bool mapped = false;
        if (static_cast<unsigned char>(c) >= 0x80) {
            for (auto const& s : specials) {
                if (name.substr(i, s.utf8.size()) == s.utf8) {
                    out += s.upper;
                    i += s.utf8.size();
                    mapped = true;
                    break;
                }
            }
        }
        if (!mapped) {
            out += c;
            ++i;
        }
    }
    return out;
}

// "PAIES.DTA en double : le dossier contient PAIES.DTA et paies.dta, ..."
std::string several_files_text(std::string_view name, std::vector<std::string> names) {
    // Sorted, so that the text does not depend on the order the system lists them in.
    std::sort(names.begin(), names.end());
    std::string text(name);
    text += " en double : le dossier contient ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " et " : ", ";
        text += names[i];
    }
    text += ", dont les noms ne diffèrent que par la casse des lettres. Gardez-en un seul.";
    return text;
}

}  // namespace

DbfTable::DbfTable(std::unique_ptr<DbfTableImpl> impl) : m_impl(std::move(impl)) {}
DbfTable::DbfTable(DbfTable&&) noexcept = default;
DbfTable& DbfTable::operator=(DbfTable&&) noexcept = default;
DbfTable::~DbfTable() = default;

Result<std::optional<std::string>> find_file_in_folder(std::string_view folder, std::string_view name) {
    namespace fs = std::filesystem;
    // A bare file name has no parent folder: it lies in the current one.
    fs::path const folder_path = folder.empty() ? fs::path(".") : base::path_from_text(folder);
    std::string const wanted = upper_for_match(name);
    std::error_code ec;
    fs::directory_iterator it(folder_path, ec);
    // A folder that cannot be listed simply holds no such file.
    if (ec) return std::optional<std::string>();
    std::vector<std::string> found;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::optional<std::string>();
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec) || type_ec) continue;
        std::string entry_name = base::path_text(it->path().filename());
        if (upper_for_match(entry_name) == wanted) found.push_back(std::move(entry_name));
    }
    if (found.empty()) return std::optional<std::string>();
    if (found.size() > 1) return fail(several_files_text(name, std::move(found)));
    return std::optional<std::string>(
        base::path_text(base::path_from_text(folder) / base::path_from_text(found.front())));
}

Result<std::optional<MemoFile>> find_memo_file(std::string_view table_path) {
    std::filesystem::path const path = base::path_from_text(table_path);
    if (!path.has_filename()) return std::optional<MemoFile>();
    // A folder copied from a system that ignores case may carry the memo
    // file under any case, such as paies.dbt beside PAIES.DTA; without it
    // every pay amount would read as empty. Only a regular file (or a link to
    // one) counts: a folder, a pipe or a socket of that name is no memo file,
    // its memo fields read as Null and the table opens all the same.
    Result<std::optional<std::string>> found =
        find_file_in_folder(base::path_text(path.parent_path()), base::path_text(path.stem()) + ".DBT");
    if (!found) return std::move(found).failure();
    if (!*found) return std::optional<MemoFile>();
    std::string const& chosen = **found;
    int error = 0;
    base::FileHandle file = base::open_for_reading(chosen, error);
    if (!file.is_open())
        return fail("Cannot open memo file " + chosen + ": " + base::error_text_with_code(error));
    return std::optional<MemoFile>(std::in_place, std::move(file), chosen);
}

std::optional<std::size_t> find_field(DbfTable const& table, std::string_view name) {
    std::vector<DbfField> const& fields = table.fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (base::equal_ignoring_ascii_case(fields[i].name, name)) return i;
    return std::nullopt;
}

Result<std::string> read_memo(DbfTable& table, std::uint64_t block) {
    return read_memo(TableAccess::of(table).m_memo, block);
}

DbfValue RecordView::value(std::size_t field) const {
    return decode_field(*m_table, m_table->m_layout.at(field), m_bytes);
}

std::string_view RecordView::text(std::size_t field, std::string& scratch) const {
    FieldLayout const& layout = m_table->m_layout.at(field);
    // Text without a byte-order mark whose bytes are ASCII is its own text:
    // windows-1256 leaves ASCII as it is. Most character fields and memos
    // are such, and are read where they lie.
    if (layout.fits && (layout.kind == FieldKind::text || layout.kind == FieldKind::memo)) {
        std::string_view const raw(m_bytes + layout.offset, layout.length);
        if (layout.kind == FieldKind::text) {
            if (!has_byte_order_mark(raw)) {
                std::string_view const trimmed = trim_windows_1256_white_space(raw);
                if (is_ascii(trimmed)) return trimmed;
            }
        } else {
            std::string_view bytes;
            if (!memo_bytes_of(*m_table, raw, bytes)) return {};
            if (!has_byte_order_mark(bytes) && is_ascii(bytes)) return trim_white_space(bytes);
            scratch = decode_text(bytes);
            return trim_white_space(scratch);
        }
    }
    DbfValue decoded = value(field);
    if (auto* text = std::get_if<Text>(&decoded))
        scratch = std::move(text->value);
    else
        scratch = text_of(decoded);
    return scratch;
}

StoredText RecordView::stored_text(std::size_t field, std::string& scratch) const {
    FieldLayout const& layout = m_table->m_layout.at(field);
    if (layout.fits && (layout.kind == FieldKind::text || layout.kind == FieldKind::memo)) {
        std::string_view const raw(m_bytes + layout.offset, layout.length);
        if (layout.kind == FieldKind::text) {
            if (!has_byte_order_mark(raw)) return {trim_windows_1256_white_space(raw), true};
        } else {
            std::string_view bytes;
            if (!memo_bytes_of(*m_table, raw, bytes)) return {};
            if (!has_byte_order_mark(bytes)) return {bytes, true};
            scratch = decode_text(bytes);
            return {trim_white_space(scratch), false};
        }
    }
    return {text(field, scratch), false};
}

std::optional<std::string_view> RecordView::stored_bytes(std::size_t field) const {
    FieldLayout const& layout = m_table->m_layout.at(field);
    if (!layout.fits || layout.kind == FieldKind::memo) return std::nullopt;
    return std::string_view(m_bytes + layout.offset, layout.length);
}

NamedFields::NamedFields(DbfTable const& table, std::initializer_list<std::string_view> names)
    : m_scratch(names.size()), m_texts(names.size()) {
    m_positions.reserve(names.size());
    for (std::string_view const name : names) m_positions.push_back(find_field(table, name));
    std::size_t memos = 0;
    for (std::optional<std::size_t> const position : m_positions) {
        bool const memo = position && TableAccess::of(table).m_layout[*position].kind == FieldKind::memo;
        m_keep_memo.push_back(memo);
        if (memo) ++memos;
    }
    if (memos < 2) m_keep_memo.assign(m_keep_memo.size(), false);
}

std::span<std::string_view const> NamedFields::texts(RecordView const& record) {
    for (std::size_t i = 0; i < m_positions.size(); ++i) read(record, i);
    return m_texts;
}

std::span<std::string_view const> NamedFields::texts(RecordView const& record,
                                                     std::initializer_list<std::size_t> which) {
    for (std::size_t const i : which) read(record, i);
    return m_texts;
}

void NamedFields::read(RecordView const& record, std::size_t i) {
    std::string& scratch = m_scratch[i];
    m_texts[i] = m_positions[i] ? record.text(*m_positions[i], scratch) : std::string_view();
    bool const in_scratch =
        m_texts[i].data() >= scratch.data() && m_texts[i].data() <= scratch.data() + scratch.size();
    if (m_keep_memo[i] && !in_scratch) {
        scratch.assign(m_texts[i]);
        m_texts[i] = scratch;
    }
}

StoredText NamedFields::stored_text(RecordView const& record, std::size_t which) {
    if (!m_positions[which]) return {};
    std::string& scratch = m_scratch[which];
    StoredText text = record.stored_text(*m_positions[which], scratch);
    bool const in_scratch =
        text.bytes.data() >= scratch.data() && text.bytes.data() <= scratch.data() + scratch.size();
    if (m_keep_memo[which] && !in_scratch) {
        scratch.assign(text.bytes);
        text.bytes = scratch;
    }
    return text;
}

std::optional<std::string_view> NamedFields::stored_bytes(RecordView const& record, std::size_t which) const {
    std::optional<std::size_t> const position = m_positions[which];
    return position ? record.stored_bytes(*position) : std::nullopt;
}

double NamedFields::number(RecordView const& record, std::size_t which) const {
    std::optional<std::size_t> const position = m_positions[which];
    return position ? number_of(record.value(*position)) : 0;
}

bool NamedFields::flag(RecordView const& record, std::size_t which) const {
    std::optional<std::size_t> const position = m_positions[which];
    return position && flag_of(record.value(*position));
}

std::vector<DbfField> const& DbfTable::fields() const {
    return m_impl->m_fields;
}
std::uint16_t DbfTable::record_length() const {
    return m_impl->m_record_length;
}
bool DbfTable::has_memo_file() const {
    return m_impl->m_memo.has_value();
}
TableExtent const& DbfTable::extent() const {
    return m_impl->m_extent;
}

Result<DbfTable> open_table(std::string_view path) {
    auto table = std::make_unique<DbfTableImpl>();
    std::string const path_text(path);
    int open_error = 0;
    table->m_file = base::open_for_reading(path_text, open_error);
    if (!table->m_file.is_open())
        return fail("Cannot open " + path_text + ": " + base::error_text_with_code(open_error));
    base::FileHandle const& file = table->m_file;

    char header[header_size];
    base::IoOutcome got = base::read_full(file, header);
    if (got.count < header_size) return fail(failure_text("Cannot read header: ", got));
    std::uint16_t const header_length = read_u16le({header, header_size}, header_length_offset);
    table->m_record_length = read_u16le({header, header_size}, record_length_offset);
    table->m_extent.announced = read_u32le({header, header_size}, record_count_offset);

    // A header length below 33 cannot hold the header and its terminator.
    // Such a table is taken to have no fields and no terminator; its records
    // still start at the header length, like every table's.
    if (header_length >= smallest_header_length) {
        std::size_t const count = (header_length - smallest_header_length) / descriptor_size;
        // One read covers the descriptors and the terminator; at most 64 KiB.
        std::string descriptors(count * descriptor_size + 1, '\0');
        got = base::read_full(file, descriptors);
        if (got.count < count * descriptor_size)
            return fail(failure_text("Cannot read field descriptor: ", got));
        if (got.count < descriptors.size()) return fail(failure_text("Cannot read header terminator: ", got));

        table->m_fields.reserve(count);
        table->m_layout.reserve(count);
        std::size_t offset = 1;  // after the deletion flag
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view const bytes =
                std::string_view(descriptors).substr(i * descriptor_size, descriptor_size);
            std::string name = decode_utf8(bytes.substr(0, name_width));
            while (!name.empty() && name.back() == '\0') name.pop_back();
            char const type = bytes[type_offset];
            auto const length = static_cast<std::uint8_t>(bytes[length_offset]);
            table->m_fields.push_back(DbfField{std::move(name), type, length});
            table->m_layout.push_back(
                FieldLayout{offset, length, kind_of(type), offset + length <= table->m_record_length});
            offset += length;
        }
    }

    bool const has_memo_fields = std::any_of(table->m_layout.begin(), table->m_layout.end(),
                                             [](FieldLayout const& f) { return f.kind == FieldKind::memo; });
    if (has_memo_fields) {
        auto memo = find_memo_file(path);
        if (!memo) return std::move(memo).failure();
        table->m_memo = std::move(memo).value();
    }

    if (base::OsError const error = base::seek_to(file, header_length); error != 0)
        return fail(base::error_text_with_code(error));
    return TableAccess::make(std::move(table));
}

Result<std::optional<RecordView>> next_record_view(DbfTable& table) {
    DbfTableImpl& t = TableAccess::of(table);
    std::size_t const record_length = t.m_record_length;
    // A record length of 0 holds not even the deletion flag: no records.
    if (t.m_at_end || record_length == 0) {
        t.m_at_end = true;
        return std::optional<RecordView>();
    }
    for (;;) {
        if (t.m_buffer_end - t.m_buffer_begin < record_length) {
            if (!t.m_buffer) {
                t.m_buffer_capacity = std::max(read_ahead_size, record_length);
                t.m_buffer = std::make_unique_for_overwrite<char[]>(t.m_buffer_capacity);
            }
            std::size_t const left = t.m_buffer_end - t.m_buffer_begin;
            std::memmove(t.m_buffer.get(), t.m_buffer.get() + t.m_buffer_begin, left);
            t.m_buffer_begin = 0;
            t.m_buffer_end = left;
            if (!t.m_file_exhausted) {
                std::size_t const wanted = t.m_buffer_capacity - left;
                base::IoOutcome const got = base::read_full(t.m_file, {t.m_buffer.get() + left, wanted});
                t.m_buffer_end += got.count;
                if (got.error != 0)
                    return fail("Cannot read record: " + base::error_text_with_code(got.error));
                if (got.count < wanted) t.m_file_exhausted = true;
            }
            // Data that ends inside a record (a cut file, or the 0x1A that
            // dBase writers append) ends the table without an error; only
            // the cut is remembered.
            if (t.m_buffer_end - t.m_buffer_begin < record_length) {
                t.m_at_end = true;
                t.m_extent.last_record_cut =
                    t.m_buffer_end > t.m_buffer_begin && t.m_buffer[t.m_buffer_begin] != end_of_file_mark;
                return std::optional<RecordView>();
            }
        }
        char const* const record = t.m_buffer.get() + t.m_buffer_begin;
        t.m_buffer_begin += record_length;
        ++t.m_extent.whole_records;
        if (record[0] == deleted_flag) continue;
        return std::optional<RecordView>(TableAccess::view(t, record));
    }
}

Result<void> skip_to_end(DbfTable& table) {
    for (;;) {
        Result<std::optional<RecordView>> next = next_record_view(table);
        if (!next) return std::move(next).failure();
        if (!*next) return {};
    }
}

}  // namespace quartalo::dbf
