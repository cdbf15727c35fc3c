// Whole decoded records, and the accessors that read a value by field name.

#include <type_traits>

#include "base/strings.h"
#include "dbf/dbf.h"
#include "dbf/text.h"

namespace quartalo::dbf {
namespace {

// Scans in descriptor order, so the first of several fields sharing a name wins. The pointer leads
// into the record and lasts only while its field list is unchanged.
DbfValue const* find_value(DbfRecord const& record, std::string_view name) {
    for (auto const& [field_name, value] : record.fields)
        if (base::equal_ignoring_ascii_case(field_name, name)) return &value;
    return nullptr;
}

}  // namespace

// Decodes every field at once because the view underneath dies at the table's next read; the
// record returned owns its values and outlives it.
Result<std::optional<DbfRecord>> next_record(DbfTable& table) {
    Result<std::optional<RecordView>> view = next_record_view(table);
    if (!view) return std::move(view).failure();
    // The end of data is a success holding an empty optional, which callers must tell apart from a
    // failure.
    if (!*view) return std::optional<DbfRecord>();
    std::vector<DbfField> const& fields = table.fields();
    DbfRecord out;
    out.fields.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        out.fields.emplace_back(fields[i].name, (*view)->value(i));
    return std::optional<DbfRecord>(std::move(out));
}

std::string field_text(DbfRecord const& record, std::string_view name) {
    DbfValue const* value = find_value(record, name);
    if (value == nullptr) return {};
    return text_of(*value);
}

std::string text_of(DbfValue const& value) {
    return std::visit(
        [](auto const& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // The branches must be chosen at compile time: Null has no value member, so a plain if
            // would not compile.
            if constexpr (std::is_same_v<V, Text> || std::is_same_v<V, Date>)
                return v.value;
            else if constexpr (std::is_same_v<V, Number>)
                return format_number(v.value);
            else if constexpr (std::is_same_v<V, Logical>)
                return v.value ? "T" : "F";
            else
                return {};
        },
        value);
}

double field_number(DbfRecord const& record, std::string_view name) {
    DbfValue const* value = find_value(record, name);
    return value == nullptr ? 0 : number_of(*value);
}

bool field_flag(DbfRecord const& record, std::string_view name) {
    DbfValue const* value = find_value(record, name);
    return value != nullptr && flag_of(*value);
}

// Text must match the number grammar in full, without blanks around it: "12.5" gives 12.5, but "
// 12.5" and "12.5x" give 0. Logical, Date and Null also give 0, even a true Logical.
double number_of(DbfValue const& value) {
    if (auto const* text = std::get_if<Text>(&value)) return parse_decimal(text->value).value_or(0);
    if (auto const* number = std::get_if<Number>(&value)) return number->value;
    return 0;
}

// Text counts only as a single character, so "TRUE" and "10" are false, while the Number 10 is
// true.
bool flag_of(DbfValue const& value) {
    if (auto const* text = std::get_if<Text>(&value)) {
        std::string const& t = text->value;
        return t.size() == 1 && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y' || t[0] == '1');
    }
    // A not-a-number compares unequal to 0 and so counts as true.
    if (auto const* number = std::get_if<Number>(&value)) return number->value != 0;
    if (auto const* logical = std::get_if<Logical>(&value)) return logical->value;
    return false;
}

}  // namespace quartalo::dbf
