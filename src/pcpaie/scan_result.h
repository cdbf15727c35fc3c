/*
 * Plain data passed from the scan to the JSON writer: quarter totals nest in employees, and
 * employees in the result.
 */
#pragma once

// The record a folder scan hands to the page.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quartalo::pcpaie {

struct CompanyInfo {
    std::string matricule;
    std::string raison_sociale;
    std::string adresse;
    std::string centre_payeur;
    std::uint32_t annee_cloture = 0;
};

struct QuarterTotals {
    // Counts pay lines, not distinct months: two lines for March add 2.
    std::uint8_t months = 0;
    std::int64_t centimes = 0;
};

struct EmployeeRecord {
    std::string matricule;
    std::string nom;
    std::string prenom;
    std::string nas;
    std::string naissance;
    std::string entree;
    std::string sortie;
    std::string fonction;
    bool no_cnas = false;
    bool nas_fixed = false;
    bool from_paies_only = false;
    // Iterates in ascending year order. Index 0 is January to March; month 5 goes to (5 - 1) / 3 =
    // 1, the second quarter.
    std::map<std::uint32_t, std::array<QuarterTotals, 4>> years;
};

struct ScanStats {
    std::uint64_t paies_records = 0;
    std::uint64_t periods_skipped = 0;
    std::uint64_t employees_with_salary = 0;
};

struct ScanResult {
    std::optional<CompanyInfo> company;
    std::vector<EmployeeRecord> employees;
    std::vector<std::uint32_t> years;
    std::vector<std::string> warnings;
    ScanStats stats;
};

}  // namespace quartalo::pcpaie
