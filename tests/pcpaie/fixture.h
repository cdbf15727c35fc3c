#pragma once

// Payroll folders built in a temporary folder with the dBase writer.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/path_text.h"
#include "dbfwrite/dbf_writer.h"
#include "test_system.h"

namespace quartalo::pcpaie::testing {

using dbfwrite::FieldSpec;
using dbfwrite::MemoBuilder;
using dbfwrite::TableBuilder;

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() : m_path(test_support::make_scratch_folder("quartalo-pcpaie")) {}
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

    std::string path() const { return base::path_text(m_path); }
    std::string path(std::string_view name) const {
        return base::path_text(m_path / base::path_from_text(name));
    }
    void write(std::string_view name, std::string_view bytes) const {
        dbfwrite::write_file(path(name), bytes);
    }

private:
    std::filesystem::path m_path;
};

/// DOSSIER.DTA with every field as text except CLOT_ANNEE, numeric.
inline TableBuilder dossier_table(char year_type = 'N') {
    return TableBuilder({{"DOSS_NOM", 'C', 40},
                         {"DOSS_RUE", 'C', 40},
                         {"DOSS_VIL", 'C', 30},
                         {"DOSS_NSECU", 'C', 20},
                         {"DOSS_SEC1", 'C', 8},
                         {"CLOT_ANNEE", year_type, 8}});
}

/// RUBRIQUEX.DTA with IS_SECU_S of the given type.
inline TableBuilder items_table(char flag_type = 'L') {
    return TableBuilder({{"LIBELLE", 'C', 20},
                         {"IS_SECU_S", flag_type, flag_type == 'L' ? std::uint8_t{1} : std::uint8_t{4}}});
}

/// PERS0.DTA: MATRICULE, NOM, PRENOM, N_SECU_SLE, NAISS_DATE, DTE_ENTREE, DTE_SORTIE, EMPLOI, NO_CNAS.
inline TableBuilder pers0_table(char matricule_type = 'C', char no_cnas_type = 'L') {
    return TableBuilder({{"MATRICULE", matricule_type, 10},
                         {"NOM", 'C', 30},
                         {"PRENOM", 'C', 30},
                         {"N_SECU_SLE", 'C', 20},
                         {"NAISS_DATE", 'D', 8},
                         {"DTE_ENTREE", 'D', 8},
                         {"DTE_SORTIE", 'D', 8},
                         {"EMPLOI", 'C', 30},
                         {"NO_CNAS", no_cnas_type, no_cnas_type == 'L' ? std::uint8_t{1} : std::uint8_t{3}}});
}

/// One pay record; texts are UTF-8 and stored as windows-1256.
struct Pay {
    std::string matricule;
    std::string mois;
    std::string memo;  // empty: no memo block
    std::string nom = {};
    std::string prenom = {};
    std::string nas = {};
    bool deleted = false;
};

/// Writes PAIES.DTA and PAIES.DBT holding these records, in order.
inline void write_paies(TempFolder const& folder, std::vector<Pay> const& pays,
                        std::string_view table_name = "PAIES.DTA", std::string_view memo_name = "PAIES.DBT") {
    TableBuilder table({{"MATRICULE", 'C', 10},
                        {"NOM", 'C', 30},
                        {"PRENOM", 'C', 30},
                        {"N_SECU_SLE", 'C', 20},
                        {"MOIS", 'C', 10},
                        {"MONTANTS", 'M', 10}});
    MemoBuilder memos;
    for (Pay const& p : pays) {
        std::string block =
            p.memo.empty() ? std::string() : std::to_string(memos.add(dbfwrite::to_windows_1256(p.memo)));
        table.add({dbfwrite::to_windows_1256(p.matricule), dbfwrite::to_windows_1256(p.nom),
                   dbfwrite::to_windows_1256(p.prenom), p.nas, p.mois, block},
                  p.deleted);
    }
    folder.write(table_name, table.bytes());
    folder.write(memo_name, memos.bytes());
}

/// A PERS0 row with the given matricule, names and number, dates and the rest blank.
inline std::vector<std::string> employee_row(std::string matricule, std::string nom = "",
                                             std::string nas = "", std::string prenom = "") {
    return {std::move(matricule), dbfwrite::to_windows_1256(nom), dbfwrite::to_windows_1256(prenom),
            std::move(nas)};
}

}  // namespace quartalo::pcpaie::testing
