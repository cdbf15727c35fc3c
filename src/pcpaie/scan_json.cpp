// The scan result as compact JSON, written straight into one growing buffer.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "pcpaie/scan.h"

namespace quartalo::pcpaie {
namespace {

class JsonWriter {
public:
    explicit JsonWriter(std::size_t expected) { m_out.reserve(expected); }

    void raw(std::string_view text) { m_out += text; }
    void key(std::string_view name) {
        string(name);
        m_out += ':';
    }
    void boolean(bool value) { m_out += value ? "true" : "false"; }

    template <class Integer>
    void integer(Integer value) {
        char digits[24];
        auto const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_out.append(digits, end);
    }

    void string(std::string_view text) {
        m_out += '"';
        std::size_t plain_from = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto const c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            // Copy the run of characters that needs no escape in one go.
            m_out.append(text.substr(plain_from, i - plain_from));
            plain_from = i + 1;
            switch (c) {
                case '"':
                    m_out += "\\\"";
                    break;
                case '\\':
                    m_out += "\\\\";
                    break;
                case '\b':
                    m_out += "\\b";
                    break;
                case '\t':
                    m_out += "\\t";
                    break;
                case '\n':
                    m_out += "\\n";
                    break;
                case '\f':
                    m_out += "\\f";
                    break;
                case '\r':
                    m_out += "\\r";
                    break;
                default: {
                    static constexpr char hex[] = "0123456789abcdef";
                    char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                    m_out.append(escape, sizeof escape);
                }
            }
        }
        m_out.append(text.substr(plain_from));
        m_out += '"';
    }

    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
};

void write_company(JsonWriter& w, CompanyInfo const& c) {
    w.raw("{");
    w.key("matricule");
    w.string(c.matricule);
    w.raw(",");
    w.key("raisonSociale");
    w.string(c.raisonSociale);
    w.raw(",");
    w.key("adresse");
    w.string(c.adresse);
    w.raw(",");
    w.key("centrePayeur");
    w.string(c.centrePayeur);
    w.raw(",");
    w.key("anneeCloture");
    w.integer(c.anneeCloture);
    w.raw("}");
}

void write_employee(JsonWriter& w, EmployeeRecord const& e) {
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
    w.boolean(e.noCnas);
    w.raw(",\"nasFixed\":");
    w.boolean(e.nasFixed);
    w.raw(",\"fromPaiesOnly\":");
    w.boolean(e.fromPaiesOnly);
    w.raw(",\"years\":{");
    bool first_year = true;
    for (auto const& [year, quarters] : e.years) {
        if (!first_year) w.raw(",");
        first_year = false;
        w.raw("\"");
        w.integer(year);
        w.raw("\":[");
        for (std::size_t q = 0; q < quarters.size(); ++q) {
            if (q > 0) w.raw(",");
            w.raw("{\"months\":");
            w.integer(static_cast<unsigned>(quarters[q].months));
            w.raw(",\"centimes\":");
            w.integer(quarters[q].centimes);
            w.raw("}");
        }
        w.raw("]");
    }
    w.raw("}}");
}

}  // namespace

std::string encode_scan_json(ScanResult const& result) {
    // About 200 bytes per employee and 110 per year of pay: one allocation
    // for the common case.
    std::size_t expected = 256;
    for (EmployeeRecord const& e : result.employees) expected += 200 + 110 * e.years.size();
    JsonWriter w(expected);

    w.raw("{\"company\":");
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
    w.raw("],\"stats\":{\"paiesRecords\":");
    w.integer(result.stats.paiesRecords);
    w.raw(",\"periodsSkipped\":");
    w.integer(result.stats.periodsSkipped);
    w.raw(",\"employeesWithSalary\":");
    w.integer(result.stats.employeesWithSalary);
    w.raw("}}");
    return w.take();
}

}  // namespace quartalo::pcpaie
