// The scan result as compact JSON, written straight into one growing buffer,
// or only measured, by the same writer.

#include "pcpaie/scan_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/strings.h"

namespace quartalo::pcpaie {
namespace {

/// Writes the text into a string.
class TextSink {
public:
    // The expected size only sets the first allocation; longer text makes the string grow, so a
    // low estimate costs time, not correctness.
    explicit TextSink(std::size_t expected) { m_out.reserve(expected); }
    void raw(std::string_view text) { m_out += text; }
    void string(std::string_view text) { base::append_json_string(m_out, text); }
    // Moves the buffer out instead of copying it, so this comes last, once the writer is done.
    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
};

/// Counts the text's bytes instead of writing them.
class SizeSink {
public:
    void raw(std::string_view text) { m_size += text.size(); }
    void string(std::string_view text) { m_size += base::json_string_size(text); }
    void add(std::size_t bytes) { m_size += bytes; }
    std::size_t size() const { return m_size; }

private:
    std::size_t m_size = 0;
};

/// Counts as SizeSink does, but every year of an employee as the most bytes
/// a year can take, without looking at its quarters.
class LongestYearsSink : public SizeSink {};

template <class Sink>
class JsonWriter {
public:
    explicit JsonWriter(Sink& sink) : m_sink(sink) {}
    Sink& sink() { return m_sink; }

    // Passes text through unescaped, so it is only for punctuation, fixed names and digits; stored
    // text goes through string().
    void raw(std::string_view text) { m_sink.raw(text); }
    void string(std::string_view text) { m_sink.string(text); }
    void key(std::string_view name) {
        m_sink.string(name);
        m_sink.raw(":");
    }
    void boolean(bool value) { m_sink.raw(value ? "true" : "false"); }

    template <class Integer>
    void integer(Integer value) {
        // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot
        // run out of room and its error code needs no check.
        char digits[24];
        auto const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_sink.raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }

private:
    Sink& m_sink;
};

template <class Sink>
void write_company(JsonWriter<Sink>& w, CompanyInfo const& c) {
    w.raw("{");
    w.key("matricule");
    w.string(c.matricule);
    w.raw(",");
    w.key("raisonSociale");
    w.string(c.raison_sociale);
    w.raw(",");
    w.key("adresse");
    w.string(c.adresse);
    w.raw(",");
    w.key("centrePayeur");
    w.string(c.centre_payeur);
    w.raw(",");
    w.key("anneeCloture");
    w.integer(c.annee_cloture);
    w.raw("}");
}

// One year of an employee, its key and its four quarters, put together in
// one piece before it goes to the sink: an employee has some ten of them, and
// each would otherwise go as some twenty small pieces.
template <class Sink>
void write_year(JsonWriter<Sink>& w, std::uint32_t year, std::array<QuarterTotals, 4> const& quarters) {
    // The longest year: ten digits of year, and in each quarter three of
    // months and twenty of centimes, with the keys and signs around them.
    char piece[256];
    char* at = piece;
    char* const end = piece + sizeof piece;
    auto const put = [&](std::string_view text) {
        // Never short, as the piece is sized for the longest year.
        std::size_t const n = std::min(text.size(), static_cast<std::size_t>(end - at));
        std::memcpy(at, text.data(), n);
        at += n;
    };
    auto const number = [&](auto value) { at = std::to_chars(at, end, value).ptr; };
    put("\"");
    number(year);
    put("\":[");
    for (std::size_t q = 0; q < quarters.size(); ++q) {
        put(q == 0 ? "{\"months\":" : ",{\"months\":");
        number(static_cast<unsigned>(quarters[q].months));
        put(",\"centimes\":");
        number(quarters[q].centimes);
        put("}");
    }
    put("]");
    w.raw(std::string_view(piece, static_cast<std::size_t>(at - piece)));
}

// The most bytes write_year writes: the longest year and, in every quarter,
// the longest months and centimes.
std::size_t longest_year_size() {
    static std::size_t const size = [] {
        SizeSink sink;
        JsonWriter w(sink);
        std::array<QuarterTotals, 4> quarters;
        quarters.fill({std::numeric_limits<std::uint8_t>::max(), std::numeric_limits<std::int64_t>::min()});
        write_year(w, std::numeric_limits<std::uint32_t>::max(), quarters);
        return sink.size();
    }();
    return size;
}

template <class Sink>
void write_employee(JsonWriter<Sink>& w, EmployeeRecord const& e) {
    struct TextMember {
        std::string_view name;
        std::string const& value;
    };
    TextMember const texts[] = {
        {"matricule", e.matricule}, {"nom", e.nom},       {"prenom", e.prenom}, {"nas", e.nas},
        {"naissance", e.naissance}, {"entree", e.entree}, {"sortie", e.sortie}, {"fonction", e.fonction},
    };
    w.raw("{");
    for (TextMember const& t : texts) {
        w.key(t.name);
        w.string(t.value);
        w.raw(",");
    }
    w.raw("\"noCnas\":");
    w.boolean(e.no_cnas);
    w.raw(",\"nasFixed\":");
    w.boolean(e.nas_fixed);
    w.raw(",\"fromPaiesOnly\":");
    w.boolean(e.from_paies_only);
    w.raw(",\"years\":{");
    if constexpr (std::is_same_v<Sink, LongestYearsSink>) {
        if (!e.years.empty()) w.sink().add(e.years.size() * (longest_year_size() + 1) - 1);
    } else {
        bool first_year = true;
        for (auto const& [year, quarters] : e.years) {
            if (!first_year) w.raw(",");
            first_year = false;
            write_year(w, year, quarters);
        }
    }
    w.raw("}}");
}

template <class Sink>
void write_result(JsonWriter<Sink>& w, ScanResult const& result) {
    w.raw("{\"company\":");
    // A missing employer is written as null, so the company member is present in every result.
    if (result.company) {
        write_company(w, *result.company);
    } else {
        w.raw("null");
    }
    w.raw(",\"employees\":[");
    for (std::size_t i = 0; i < result.employees.size(); ++i) {
        if (i > 0) w.raw(",");
        write_employee(w, result.employees[i]);
    }
    w.raw("],\"years\":[");
    for (std::size_t i = 0; i < result.years.size(); ++i) {
        if (i > 0) w.raw(",");
        w.integer(result.years[i]);
    }
    w.raw("],\"warnings\":[");
    for (std::size_t i = 0; i < result.warnings.size(); ++i) {
        if (i > 0) w.raw(",");
        w.string(result.warnings[i]);
    }
    w.raw(R"(],"stats":{"paiesRecords":)");
    w.integer(result.stats.paies_records);
    w.raw(",\"periodsSkipped\":");
    w.integer(result.stats.periods_skipped);
    w.raw(",\"employeesWithSalary\":");
    w.integer(result.stats.employees_with_salary);
    w.raw("}}");
}

}  // namespace

std::string encode_scan_json(ScanResult const& result) {
    // About 200 bytes per employee and 160 per year of pay (four quarters of
    // salaries in the tens of thousands of dinars): one allocation for the
    // common case.
    std::size_t expected = 256;
    for (EmployeeRecord const& e : result.employees) expected += 200 + 160 * e.years.size();
    TextSink sink(expected);
    JsonWriter w(sink);
    write_result(w, result);
    return sink.take();
}

std::size_t scan_json_size(ScanResult const& result) {
    SizeSink sink;
    JsonWriter w(sink);
    write_result(w, result);
    return sink.size();
}

std::size_t scan_json_size_bound(ScanResult const& result) {
    LongestYearsSink sink;
    JsonWriter w(sink);
    write_result(w, result);
    return sink.size();
}

// Covers the object from brace to brace, with "years":{} when there is no pay. The comma between
// two employees is not counted: an array of three needs two bytes more than the sum of its
// objects.
std::size_t employee_json_size(EmployeeRecord const& employee) {
    SizeSink sink;
    JsonWriter w(sink);
    write_employee(w, employee);
    return sink.size();
}

}  // namespace quartalo::pcpaie
