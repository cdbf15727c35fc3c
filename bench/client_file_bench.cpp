// Figures of the client file, printed, never asserted:
// - the size of a file holding 12 clients of 300 employees over two years,
//   every employee with four corrections (number, both Latin names, birth
//   date), a status and three saves or prints a year;
// - the time to bring back 2,000 corrections: the `client_open` command from
//   its JSON arguments to its JSON reply, as the page calls it.
//
//   build/quartalo-bench-client-file [RUNS]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/client_commands.h"
#include "app/commands.h"
#include "clients/client_store.h"

namespace fs = std::filesystem;
using namespace quartalo;

namespace {

// Gives employees * fields entries, ordered by employee: 300 and 4 give 1,200, 500 and 4 give
// 2,000. The field name is chosen by f % 4, so a `fields` above 4 would repeat a name for the same
// matricule.
std::vector<clients::CorrectionChange> corrections_for(int employees, int fields) {
    static char const* const names[] = {"nas", "nom", "prenom", "naissance"};
    std::vector<clients::CorrectionChange> out;
    for (int e = 0; e < employees; ++e) {
        char matricule[16];
        // Numbers start at 1 and are padded to five digits, so e = 0 gives "00001". The 16 bytes
        // hold even the longest int and its final NUL.
        std::snprintf(matricule, sizeof matricule, "%05d", e + 1);
        for (int f = 0; f < fields; ++f)
            out.push_back({matricule, names[f % 4], "BENMOHAMED ABDELKADER", "بن محمد عبد القادر",
                           "1234567890|1985-03-15"});
    }
    return out;
}

// Adds up the database and the two companion files SQLite keeps beside it in write-ahead mode. The
// error_code form of file_size does not throw, so a companion that does not exist just adds
// nothing.
std::uintmax_t size_of(std::string const& path) {
    std::error_code ec;
    std::uintmax_t total = 0;
    for (char const* suffix : {"", "-wal", "-shm"}) {
        auto const size = fs::file_size(path + suffix, ec);
        if (!ec) total += size;
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, and max turns that, or a negative count, into one
    // run.
    int const runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The process number in the name keeps two benchmarks running at once out of each other's
    // folder.
    fs::path const folder =
        fs::temp_directory_path() / ("quartalo-bench-clients-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string const path = (folder / "clients.sqlite3").string();
    {
        // The store lives in this block alone: it must be destroyed before the second size is read
        // below, or the journal would still be counted apart.
        auto store = clients::ClientStore::open(path);
        if (!store) {
            std::fprintf(stderr, "%s\n", store.error().c_str());
            return 1;
        }
        auto const start = std::chrono::steady_clock::now();
        for (int c = 0; c < 12; ++c) {
            // 3100000000 does not fit a 32-bit int, so the literal takes a wider type and the sum
            // cannot overflow: c = 11 gives "3100000011".
            auto client = store->find_or_add(
                {std::to_string(3100000000 + c), "/paie/client" + std::to_string(c), "SARL Client"}, 1, true);
            for (int year : {2024, 2025}) {
                clients::YearChanges changes;
                changes.form =
                    R"({"edited":{"matriculeEmployeur":"3100000000","raisonSociale":"SARL Client","adresse":"12 rue des Oliviers, Oran","centrePayeur":"31001","typeDeclaration":"N"},"scanned":{"matriculeEmployeur":"3100000000","raisonSociale":"SARL Client","adresse":"12 rue des Oliviers, Oran","centrePayeur":"31001","typeDeclaration":"N"}})";
                changes.status = clients::YearStatus{1, 0, 12, 300};
                // 1,200 corrections for each client and year; 12 clients and 2 years make the
                // 28,800 printed below.
                changes.corrections = corrections_for(300, 4);
                if (!store->save(client->id, year, changes, 1)) return 1;
                for (char const* kind : {"pack", "das", "print"})
                    (void)store->add_history(
                        client->id, year,
                        {kind, 2, {{"/out/D25E3100000000.TXT", std::string(64, 'a')}}, 300, 123456789});
            }
        }
        // The time covers building the test data as well as saving it, and is taken before the
        // sizes are read.
        auto const took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("12 clients x 300 employees x 2 years, 4 corrections each (28,800): written in %.2f s\n",
                    took);
        std::printf("  file size with its journal: %.2f MB\n", static_cast<double>(size_of(path)) / 1e6);
    }
    std::printf("  file size once closed (journal folded in): %.2f MB\n",
                static_cast<double>(size_of(path)) / 1e6);

    // 2,000 corrections for one client and year: 500 employees, four fields each.
    {
        // The number 3199999999 lies outside the twelve used above, so these corrections belong to
        // a client of their own. This store too is gone before the command opens the file.
        auto store = clients::ClientStore::open(path);
        auto client = store->find_or_add({"3199999999", "/paie/big", "SARL Big"}, 1, true);
        clients::YearChanges changes;
        changes.corrections = corrections_for(500, 4);
        if (!store->save(client->id, 2025, changes, 1)) return 1;
    }
    app::use_client_file_at(path);
    app::WriteGrants grants;
    std::string const args =
        R"({"folder":"/paie/big","employer":"3199999999","name":"SARL Big","year":2025})";
    for (int run = 0; run < runs; ++run) {
        auto const start = std::chrono::steady_clock::now();
        // The reply has two layers: the outer one is empty when no command took the name, the
        // inner one holds the JSON text or an error. Both are tested before the text is read.
        auto reply = app::handle_command("client_open", args, grants);
        auto const took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!reply || !*reply) return 1;
        // Parsed after the clock has stopped, just to count the corrections, so the page's side of
        // the work is not in the figure.
        auto const parsed = nlohmann::json::parse((*reply).value());
        std::printf("client_open, 2,000 corrections: %.1f ms%s (%zu corrections, reply %zu bytes)\n", took,
                    run == 0 ? " (first call: opens the file)" : "", parsed["work"]["corrections"].size(),
                    (*reply).value().size());
    }
    app::use_client_file_at("");
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
