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
    std::string raisonSociale;
    std::string adresse;
    std::string centrePayeur;
    std::uint32_t anneeCloture = 0;
};

struct QuarterTotals {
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
    bool noCnas = false;
    bool nasFixed = false;
    bool fromPaiesOnly = false;
    std::map<std::uint32_t, std::array<QuarterTotals, 4>> years;
};

struct ScanStats {
    std::uint64_t paiesRecords = 0;
    std::uint64_t periodsSkipped = 0;
    std::uint64_t employeesWithSalary = 0;
};

struct ScanResult {
    std::optional<CompanyInfo> company;
    std::vector<EmployeeRecord> employees;
    std::vector<std::uint32_t> years;
    std::vector<std::string> warnings;
    ScanStats stats;
};

}  // namespace quartalo::pcpaie
