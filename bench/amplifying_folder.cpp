// Writes a payroll folder whose employee table is small but whose scan result
// is large: the name, first-name and function fields are memo fields that
// all point at one memo of 64 KiB of Arabic letters. It measures what a large
// reply costs on its way to the page (the window benchmark scans it).
//
//   build/quartalo-bench-amplifying-folder FOLDER [EMPLOYEES]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbfwrite/dbf_writer.h"

int main(int argc, char** argv) {
    using namespace quartalo::dbfwrite;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [EMPLOYEES]\n", argv[0]);
        return 2;
    }
    std::filesystem::path const folder = argv[1];
    std::size_t const employees = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 500;
    std::filesystem::create_directories(folder);

    // 0xC7 is ARABIC LETTER ALEF in windows-1256: two bytes once in UTF-8.
    MemoBuilder memos;
    std::string const block = std::to_string(memos.add(std::string(65'000, '\xC7')));

    TableBuilder pers({{"MATRICULE", 'C', 6}, {"NOM", 'M', 10}, {"PRENOM", 'M', 10}, {"EMPLOI", 'M', 10}});
    for (std::size_t i = 0; i < employees; ++i) {
        std::string matricule = std::to_string(i + 1);
        matricule.insert(0, matricule.size() < 6 ? 6 - matricule.size() : 0, '0');
        pers.add({matricule, block, block, block});
    }
    std::string const table = pers.bytes();
    write_file((folder / "PERS0.DTA").string(), table);
    write_file((folder / "PERS0.DBT").string(), memos.bytes());
    std::printf("%s: %zu employees, %zu bytes of table, %zu bytes of memo\n", folder.string().c_str(),
                employees, table.size(), memos.bytes().size());
    return 0;
}
