/*
 * Exercises ClientStore on real SQLite files in scratch folders, often closing the store and
 * opening the file again so that the checks read from disk. The upgrade tests build an old file
 * with migrate and plain SQL and then let ClientStore::open bring it up to date. Backups travel
 * from export_client through read_export into merge on a second store. The tests pass small
 * made-up times to the writes, because the time of a record decides which of two versions stays.
 * On POSIX systems a last test kills a writing process and counts what survived.
 */
#include "clients/client_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "base/path_text.h"
#include "clients/client_json.h"
#include "clients/sqlite.h"
#include "test_system.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace quartalo::clients;

namespace {

// Owns one test's scratch folder. The tests declare it before their stores, so it is destroyed
// after them and the database is closed by the time remove_all runs; Windows would refuse to
// delete an open one.
class StoreFolder {
public:
    StoreFolder() : m_path(quartalo::test_support::make_scratch_folder("quartalo-clients")) {}
    StoreFolder(StoreFolder const&) = delete;
    StoreFolder& operator=(StoreFolder const&) = delete;
    ~StoreFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    // The default name lies in a data folder that is not created here, so opening a store there
    // also tests that the folder gets made. Tests that write the file by hand, or look through
    // path() for files set aside, use a name directly in the scratch folder.
    std::string file(std::string_view name = "data/clients.sqlite3") const {
        return quartalo::base::path_text(m_path / quartalo::base::path_from_text(name));
    }
    fs::path const& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string read_all(std::string const& path) {
    std::ifstream in(quartalo::base::path_from_text(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Throws the error so that a store that does not open ends the test at once, and moves the store
// out of the result.
ClientStore open_store(std::string const& path) {
    auto store = ClientStore::open(path);
    if (!store) throw std::runtime_error(store.error());
    return std::move(store).value();
}

// The files of the folder other than the live database and its journal.
std::vector<fs::path> set_aside(fs::path const& folder) {
    std::vector<fs::path> out;
    for (auto const& entry : fs::directory_iterator(folder)) {
        std::string const name = entry.path().filename().string();
        // The dot after sqlite3 separates files set aside from the live database and from its
        // clients.sqlite3-wal and clients.sqlite3-shm, which go on with a hyphen. The two searches
        // drop the same companions of a moved file.
        if (name.rfind("clients.sqlite3.", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            out.push_back(entry.path());
    }
    return out;
}

// Three tests share these values and repeat some of them as literals, so a change here has to be
// followed there. nom is given before naissance, which lets a test see that reading sorts the
// corrections.
YearChanges sample_changes() {
    YearChanges changes;
    changes.form = R"({"matriculeEmployeur":"1234567890","raisonSociale":"SARL Exemple"})";
    changes.include_no_cnas = true;
    changes.status = YearStatus{1'700'000'000'000, 2, 5, 41};
    // Each correction is matricule, field, value, scanned text and person. Matricule and field
    // together identify it within a year, so M001 can have two.
    changes.corrections = {{"M001", "nom", "BENALI", "بن علي", "1990110200|1990-11-02"},
                           {"M001", "naissance", "02/11/1990", "", ""},
                           {"M002", "nas", "123456789012", "12345", ""}};
    changes.exclusions = {{"M009", true}};
    // Quarter and centimes: 90'000'000 is 900 000,00 and 12'345 is 123,45.
    changes.dac = {{1, 90'000'000}, {3, 12'345}};
    return changes;
}

TEST(ClientStore, KeepsEachKindOfRecordPrivateAndInWalMode) {
    StoreFolder folder;
    std::string const path = folder.file();
    {
        // The inner scope closes the store, so what is checked afterwards was read from the file
        // and not kept in memory.
        ClientStore store = open_store(path);
        EXPECT_FALSE(store.notice());
        // The last argument tells whether the folder has been read: true stores the time 1000 as
        // read_at, while false leaves it empty for a new client, as the next test checks.
        auto client = store.find_or_add({"1234567890", "/payroll/A", "SARL Exemple"}, 1000, true);
        ASSERT_TRUE(client) << client.error();
        ASSERT_TRUE(store.save(client->id, 2024, sample_changes(), 2000));
        ASSERT_TRUE(store.add_history(
            client->id, 2024, {"pack", 3000, {{"/out/a.quartalopack", std::string(64, 'a')}}, 41, 123456}));
        ASSERT_TRUE(store.add_history(client->id, 2024, {"print", 4000, {}, 41, 123456}));
    }
    ClientStore store = open_store(path);
    auto clients = store.clients();
    ASSERT_TRUE(clients);
    ASSERT_EQ(clients->size(), 1u);
    Client const& c = clients->front();
    EXPECT_EQ(c.employer, "1234567890");
    EXPECT_EQ(c.folder, "/payroll/A");
    EXPECT_EQ(c.name, "SARL Exemple");
    EXPECT_EQ(c.read_at, 1000);

    auto work = store.year_work(c.id, 2024);
    ASSERT_TRUE(work) << work.error();
    EXPECT_EQ(work->form, sample_changes().form);
    EXPECT_TRUE(work->include_no_cnas);
    EXPECT_EQ(work->status.read_at, 1'700'000'000'000);
    EXPECT_EQ(work->status.errors, 2);
    EXPECT_EQ(work->status.warnings, 5);
    EXPECT_EQ(work->status.lines, 41);
    ASSERT_EQ(work->corrections.size(), 3u);
    EXPECT_EQ(work->corrections[0].matricule, "M001");
    // Saved second, read first: corrections come back ordered by field within a matricule, so
    // naissance precedes nom.
    EXPECT_EQ(work->corrections[0].field, "naissance");
    EXPECT_EQ(work->corrections[1].value, "BENALI");
    EXPECT_EQ(work->corrections[1].scanned, "بن علي");
    EXPECT_EQ(work->corrections[1].at, 2000);
    EXPECT_EQ(work->corrections[1].person, "1990110200|1990-11-02");
    ASSERT_EQ(work->excluded.size(), 1u);
    EXPECT_EQ(work->excluded[0].matricule, "M009");
    ASSERT_EQ(work->history.size(), 2u);
    EXPECT_EQ(work->history[0].kind, "pack");
    ASSERT_EQ(work->history[0].files.size(), 1u);
    EXPECT_EQ(work->history[0].files[0].path, "/out/a.quartalopack");
    EXPECT_EQ(work->history[0].mass, 123456);
    EXPECT_EQ(work->history[1].kind, "print");

    // A removed correction and exclusion are gone; discarding empties the year's choices.
    YearChanges undo;
    // No value means delete, with matricule and field as the key. Of M001 nom, M001 naissance and
    // M002 nas the last two remain.
    undo.corrections = {{"M001", "nom", std::nullopt, "", ""}};
    undo.exclusions = {{"M009", false}};
    ASSERT_TRUE(store.save(c.id, 2024, undo, 5000));
    work = store.year_work(c.id, 2024);
    EXPECT_EQ(work->corrections.size(), 2u);
    EXPECT_TRUE(work->excluded.empty());
    YearChanges discard;
    discard.discard = true;
    ASSERT_TRUE(store.save(c.id, 2024, discard, 6000));
    EXPECT_TRUE(store.year_work(c.id, 2024)->corrections.empty());
    // Discarding clears the corrections and leaves both history entries.
    EXPECT_EQ(store.year_work(c.id, 2024)->history.size(), 2u);

    // Text that looks like SQL is kept as text.
    YearChanges odd;
    odd.corrections = {{"M'; DROP TABLE clients; --", "nom", "O'HARA", "", ""}};
    ASSERT_TRUE(store.save(c.id, 2024, odd, 7000));
    EXPECT_EQ(store.year_work(c.id, 2024)->corrections.at(0).matricule, "M'; DROP TABLE clients; --");

    // Masked with perms::all, the mode must be exactly 0600. Platforms without such bits skip the
    // check.
    if (quartalo::test_support::has_permission_bits()) {
        auto const perms = fs::status(quartalo::base::path_from_text(path)).permissions();
        EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    // A second connection asks for the journal mode: WAL is recorded in the database file, so it
    // holds for connections other than the store's own.
    auto db = sql::Database::open(path, false);
    ASSERT_TRUE(db);
    auto mode = sql::Statement::prepare(*db, "PRAGMA journal_mode");
    ASSERT_TRUE(mode);
    ASSERT_TRUE(mode->step());
    EXPECT_EQ(mode->text(0), "wal");
}

TEST(ClientStore, KnowsAClientByNumberWhereverItsFolderMoved) {
    StoreFolder folder;
    ClientStore store = open_store(folder.file());
    auto first = store.find_or_add({"1234567890", "/old/A", "A"}, 1, true);
    auto moved = store.find_or_add({"1234567890", "/new/A", "A"}, 2, true);
    ASSERT_TRUE(first && moved);
    EXPECT_EQ(first->id, moved->id);
    // Two layers to unwrap: the result of the query, then the client, which may not exist.
    EXPECT_EQ(store.client(first->id)->value().folder, "/new/A");

    // Without a number the folder names it; two folders are two clients.
    auto b = store.find_or_add({"", "/payroll/B", "B"}, 3, true);
    auto b_again = store.find_or_add({"", "/payroll/B", "B"}, 4, true);
    auto c = store.find_or_add({"", "/payroll/C", "C"}, 5, true);
    EXPECT_EQ(b->id, b_again->id);
    EXPECT_NE(b->id, c->id);

    // A folder added from a payroll root, not read yet, becomes the client its reading names.
    auto added = store.find_or_add({"", "/root/D", "D"}, 6, false);
    EXPECT_FALSE(added->read_at);
    // D was stored without a number, so the new number finds nothing and the folder decides; the
    // client then takes on the number and keeps its id.
    auto read = store.find_or_add({"5555555555", "/root/D", "SARL D"}, 7, true);
    EXPECT_EQ(added->id, read->id);
    EXPECT_EQ(store.clients()->size(), 4u);  // A, B, C and D
    // The last read comes first.
    EXPECT_EQ(store.clients()->front().employer, "5555555555");
}

TEST(ClientStore, MigratesAFileOfTheFirstVersion) {
    StoreFolder folder;
    std::string const path = folder.file("clients.sqlite3");
    {
        auto db = sql::Database::open(path, true);
        ASSERT_TRUE(db);
        // Runs the schema steps from 0 to 1 and stops there. The rows go in as plain SQL because
        // opening a ClientStore would already upgrade the file.
        ASSERT_TRUE(migrate(*db, 0, 1));
        ASSERT_TRUE(
            db->exec("INSERT INTO clients(id, employer, folder, name, added_at, read_at) VALUES(7, "
                     "'1234567890', '/payroll/A', 'A', 1, 2);"
                     "INSERT INTO years(client_id, year, form) VALUES(7, 2024, '{}');"
                     "INSERT INTO corrections VALUES(7, 2024, 'M001', 'nom', 'BENALI', '', 3);"
                     "INSERT INTO exclusions VALUES(7, 2024, 'M002', 4);"));
    }
    ClientStore store = open_store(path);
    EXPECT_EQ(*store.version(), schema_version);
    EXPECT_FALSE(store.notice());
    auto work = store.year_work(7, 2024);
    ASSERT_TRUE(work);
    ASSERT_EQ(work->corrections.size(), 1u);
    EXPECT_EQ(work->corrections[0].value, "BENALI");
    // The insert above gives a correction seven values, none of them a person; the upgrade adds
    // that column and leaves it empty for old rows.
    EXPECT_EQ(work->corrections[0].person, "");
    EXPECT_EQ(work->excluded.size(), 1u);
    ASSERT_TRUE(store.add_history(7, 2024, {"das", 5, {}, 1, 2}));
    EXPECT_EQ(store.year_work(7, 2024)->history.size(), 1u);
}

// The path is built from the time, so a filing at 20 has /out/f-20 and filings at different times
// name different files.
FiledDeclaration filed_of(std::string kind, Millis at, std::string sha256, std::string employees) {
    return {std::move(kind), at, {{"/out/f-" + std::to_string(at), std::move(sha256)}}, std::move(employees)};
}

// Adjacent raw strings joined into one JSON text. The apostrophe in O'HARA would end an SQL
// literal if the text were pasted into a statement.
constexpr char const* one_employee =
    R"([{"nas":"198503150012","nom":"O'HARA","prenom":"ALI","dateNaissance":"1985-03-15","dateEntree":"",)"
    R"("dateSortie":"","unite":"M","fonction":"","quarters":{"1":{"jours":"3","salaire":"60000.00"}}}])";

TEST(ClientStore, KeepsTheNormalDeclarationLastFiledPerYear) {
    StoreFolder folder;
    std::string const path = folder.file();
    std::int64_t id = 0;
    {
        ClientStore store = open_store(path);
        id = store.find_or_add({"1234567890", "/payroll/A", "A"}, 1, true)->id;
        EXPECT_FALSE(store.year_work(id, 2024)->filed);
        // There is one filing per client and year: das at 20 takes the place of pack at 10, while
        // 2023 has its own.
        ASSERT_TRUE(store.file_declaration(id, 2024, filed_of("pack", 10, std::string(64, 'a'), "[]")));
        // A later save of the normal declaration is the one filed; other years keep theirs.
        ASSERT_TRUE(
            store.file_declaration(id, 2024, filed_of("das", 20, std::string(64, 'b'), one_employee)));
        ASSERT_TRUE(store.file_declaration(id, 2023, filed_of("pack", 5, std::string(64, 'c'), "[]")));
    }
    ClientStore store = open_store(path);
    auto work = store.year_work(id, 2024);
    ASSERT_TRUE(work && work->filed);
    EXPECT_EQ(work->filed->kind, "das");
    EXPECT_EQ(work->filed->at, 20);
    ASSERT_EQ(work->filed->files.size(), 1u);
    EXPECT_EQ(work->filed->files[0].sha256, std::string(64, 'b'));
    // Compared as parsed JSON, so spacing and key order do not matter.
    EXPECT_EQ(nlohmann::json::parse(work->filed->employees), nlohmann::json::parse(one_employee));
    EXPECT_EQ(store.year_work(id, 2023)->filed->at, 5);

    // Carried by the backup; on import the later filing of the two stays.
    auto text = export_client(store, id);
    ASSERT_TRUE(text) << text.error();
    ClientStore there = open_store(folder.file("there.sqlite3"));
    auto local = there.find_or_add({"1234567890", "D:/A", "A"}, 1, true);
    // Filed here at 50 against 5 in the backup, so the merge must keep this one for 2023. For 2024
    // nothing is filed here, and the backup's filing at 20 comes in.
    ASSERT_TRUE(there.file_declaration(local->id, 2023, filed_of("pack", 50, "newer", "[]")));
    auto imported = read_export(*text);
    ASSERT_TRUE(imported) << imported.error();
    ASSERT_TRUE(there.merge(imported->client, imported->years, imported->learned));
    EXPECT_EQ(there.year_work(local->id, 2024)->filed->at, 20);
    EXPECT_EQ(there.year_work(local->id, 2023)->filed->files.at(0).sha256, "newer");

    // Removing the client takes its filings with it.
    ASSERT_TRUE(store.remove(id));
    // The count has no filter, so the filings of both 2023 and 2024 have to be gone.
    auto db = sql::Database::open(path, false);
    auto count = sql::Statement::prepare(*db, "SELECT COUNT(*) FROM filed_declarations");
    ASSERT_TRUE(count && count->step());
    EXPECT_EQ(count->number(0), 0);
}

TEST(ClientStore, LearnsLatinNamesForEveryClientTheNewestWinning) {
    StoreFolder folder;
    ClientStore store = open_store(folder.file());
    auto a = store.find_or_add({"1111111111", "/payroll/A", "A"}, 1, true);
    auto b = store.find_or_add({"2222222222", "/payroll/B", "B"}, 1, true);
    ASSERT_TRUE(a && b);
    YearChanges from_a;
    from_a.corrections = {{"M001", "nom", "BENALI", "بن علي", ""}};
    // A time of 0 means none given: the name takes the time of the save, 100 here, as the reads
    // below show.
    from_a.learned = {{"بنعلي", "BENALI", 0}, {"محمد", "MOHAMED", 0}};
    ASSERT_TRUE(store.save(a->id, 2024, from_a, 100));
    YearChanges from_b;
    from_b.learned = {{"محمد", "MOHAMMED", 0}};
    ASSERT_TRUE(store.save(b->id, 2023, from_b, 200));
    // An older write (an import, a clock set back) does not undo a newer form.
    YearChanges older;
    // The name's own time of 50 counts, not the save's 300. It is older than the 200 of MOHAMMED,
    // so the save succeeds and changes nothing for that name.
    older.learned = {{"محمد", "MHAMED", 50}};
    ASSERT_TRUE(store.save(a->id, 2024, older, 300));

    auto learned = store.learned_names();
    ASSERT_TRUE(learned);
    ASSERT_EQ(learned->size(), 2u);
    EXPECT_EQ((*learned)[0].arabic, "بنعلي");
    EXPECT_EQ((*learned)[0].latin, "BENALI");
    EXPECT_EQ((*learned)[0].at, 100);
    EXPECT_EQ((*learned)[1].latin, "MOHAMMED");
    EXPECT_EQ((*learned)[1].at, 200);

    // They are the user's knowledge, not the client's work: removing a client keeps them,
    // and they come back from the file as written.
    ASSERT_TRUE(store.remove(a->id));
    ClientStore again = open_store(folder.file());
    EXPECT_EQ(again.learned_names()->size(), 2u);
    EXPECT_EQ(again.year_work(b->id, 2023)->corrections.size(), 0u);
}

TEST(ClientStore, MigratesAFileOfTheSecondVersionKeepingItsWork) {
    StoreFolder folder;
    std::string const path = folder.file("clients.sqlite3");
    {
        auto db = sql::Database::open(path, true);
        ASSERT_TRUE(db);
        ASSERT_TRUE(migrate(*db, 0, 2));
        ASSERT_TRUE(db->exec(
            "PRAGMA user_version=2;"
            "INSERT INTO clients(id, employer, folder, name, added_at, read_at) VALUES(7, "
            "'1234567890', '/payroll/A', 'A', 1, 2);"
            "INSERT INTO years(client_id, year) VALUES(7, 2024);"
            "INSERT INTO history(client_id, year, kind, at, files, lines, mass) VALUES(7, 2024, 'pack', "
            "3, '[]', 4, 5);"));
    }
    ClientStore store = open_store(path);
    // Three tests expect a literal 3 here while the one for the first version compares with
    // schema_version, so a new schema step means editing the literals.
    EXPECT_EQ(*store.version(), 3);
    auto work = store.year_work(7, 2024);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->history.size(), 1u);
    EXPECT_FALSE(work->filed);
    ASSERT_TRUE(store.file_declaration(7, 2024, filed_of("pack", 9, "ab", one_employee)));
    EXPECT_EQ(store.year_work(7, 2024)->filed->at, 9);
    // A kind the table does not know is refused by the file itself.
    EXPECT_FALSE(store.file_declaration(7, 2024, filed_of("print", 10, "ab", "[]")));
    EXPECT_EQ(store.year_work(7, 2024)->filed->kind, "pack");
}

TEST(ClientStore, MigratesAFileOfTheSecondVersionToLearnNames) {
    StoreFolder folder;
    std::string const path = folder.file("clients.sqlite3");
    {
        auto db = sql::Database::open(path, true);
        ASSERT_TRUE(db);
        ASSERT_TRUE(migrate(*db, 0, 2));
        ASSERT_TRUE(db->exec(
            "INSERT INTO clients(id, employer, folder, name, added_at, read_at) VALUES(3, "
            "'1234567890', '/payroll/A', 'A', 1, 2);"
            "INSERT INTO years(client_id, year) VALUES(3, 2024);"
            "INSERT INTO corrections VALUES(3, 2024, 'M001', 'nom', 'BENALI', 'بن علي', 3, 'p');"
            "INSERT INTO history(client_id, year, kind, at, files) VALUES(3, 2024, 'das', 4, '[]');"));
        // Confirms that the file really stands at version 2 before the store opens; otherwise
        // there would be no upgrade to test.
        auto version = sql::Statement::prepare(*db, "PRAGMA user_version");
        ASSERT_TRUE(version && *version->step());
        ASSERT_EQ(version->number(0), 2);
    }
    ClientStore store = open_store(path);
    EXPECT_EQ(*store.version(), 3);
    EXPECT_FALSE(store.notice());
    auto work = store.year_work(3, 2024);
    ASSERT_TRUE(work);
    ASSERT_EQ(work->corrections.size(), 1u);
    EXPECT_EQ(work->corrections[0].person, "p");
    EXPECT_EQ(work->history.size(), 1u);
    // The stored correction pairs an Arabic scan with a Latin value, but the upgrade does not turn
    // it into a learned name.
    EXPECT_TRUE(store.learned_names()->empty());
    YearChanges changes;
    changes.learned = {{"بنعلي", "BENALI", 0}};
    ASSERT_TRUE(store.save(3, 2024, changes, 9));
    EXPECT_EQ(store.learned_names()->size(), 1u);
}

TEST(ClientStore, MovesADamagedOrNewerFileAsideAndStartsAnew) {
    struct Case {
        char const* name;
        char const* kind;
    };
    for (Case const& kase : {Case{"damaged", "damaged"}, Case{"newer", "newer"}}) {
        SCOPED_TRACE(kase.name);
        // A fresh folder per case keeps the file set aside by one out of the count of the other.
        StoreFolder folder;
        std::string const path = folder.file("clients.sqlite3");
        std::string before;
        if (std::string(kase.kind) == "damaged") {
            // The text SQLite expects at the start must be followed by a zero byte; here 0x7f
            // follows, so the file resembles a database and is none.
            before = "SQLite format 3" + std::string(200, '\x7f') + " not really";
            std::ofstream(quartalo::base::path_from_text(path), std::ios::binary) << before;
        } else {
            {
                // Builds a valid database and closes it; its user_version is then raised to 99,
                // beyond what this program knows.
                ClientStore store = open_store(path);
                ASSERT_TRUE(store.find_or_add({"1", "/A", "A"}, 1, true));
            }
            auto db = sql::Database::open(path, false);
            ASSERT_TRUE(db->exec("PRAGMA user_version=99"));
        }
        // Opening succeeds in both cases: the trouble is reported through notice, not as an error,
        // and the store that comes back is empty and takes new clients.
        ClientStore store = open_store(path);
        ASSERT_TRUE(store.notice());
        EXPECT_EQ(store.notice()->kind, kase.kind);
        auto aside = set_aside(folder.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(quartalo::base::path_text(aside[0]), store.notice()->moved_to);
        // before is filled for the damaged file alone, which must survive byte for byte. The bytes
        // of the newer one are not known in advance, so a size above zero has to do.
        if (!before.empty())
            EXPECT_EQ(read_all(store.notice()->moved_to), before);
        else
            EXPECT_GT(fs::file_size(aside[0]), 0u);
        EXPECT_TRUE(store.clients()->empty());
        EXPECT_TRUE(store.find_or_add({"1", "/A", "A"}, 1, true));
    }
}

TEST(ClientStore, ExportAndImportTwiceDoublesNothing) {
    StoreFolder folder;
    ClientStore here = open_store(folder.file("here.sqlite3"));
    auto client = here.find_or_add({"1234567890", "/payroll/A", "A"}, 1, true);
    ASSERT_TRUE(here.save(client->id, 2024, sample_changes(), 2));
    ASSERT_TRUE(here.add_history(client->id, 2024, {"pack", 3, {{"/a", "ff"}}, 4, 5}));
    YearChanges other_year;
    other_year.corrections = {{"M001", "nom", "BENALI", "", ""}};
    ASSERT_TRUE(here.save(client->id, 2023, other_year, 1));
    auto text = export_client(here, client->id);
    ASSERT_TRUE(text) << text.error();

    ClientStore there = open_store(folder.file("there.sqlite3"));
    // Same number under a folder of its own: the merge must find this client by number and leave
    // its folder alone.
    auto local = there.find_or_add({"1234567890", "D:/paie/A", "A"}, 1, true);
    for (int round = 0; round < 2; ++round) {
        auto imported = read_export(*text);
        ASSERT_TRUE(imported) << imported.error();
        auto merged = there.merge(imported->client, imported->years, imported->learned);
        ASSERT_TRUE(merged) << merged.error();
        EXPECT_EQ(merged->id, local->id);
        EXPECT_EQ(merged->folder, "D:/paie/A");  // this computer's folder stays
    }
    EXPECT_EQ(there.clients()->size(), 1u);
    auto again = export_client(there, local->id);
    ASSERT_TRUE(again);
    // Everything but the client's own place and times comes back the same.
    auto a = nlohmann::json::parse(*text);
    auto b = nlohmann::json::parse(*again);
    EXPECT_EQ(a["years"], b["years"]);

    // A newer local correction is not overwritten by an older backup.
    YearChanges newer;
    // Saved at 99 against 1 in the backup; the time of the single record decides which one stays,
    // not the moment of the import.
    newer.corrections = {{"M001", "nom", "BEN ALI", "", ""}};
    ASSERT_TRUE(there.save(local->id, 2023, newer, 99));
    auto imported = read_export(*text);
    ASSERT_TRUE(there.merge(imported->client, imported->years, imported->learned));
    EXPECT_EQ(there.year_work(local->id, 2023)->corrections.at(0).value, "BEN ALI");
    // So is a newer mass of the returns.
    YearChanges retyped;
    // Quarter 1 is retyped at 99 and keeps 5. Quarter 3 was not touched and still has 12'345 from
    // the backup, so masses are compared one quarter at a time.
    retyped.dac = {{1, 5}};
    ASSERT_TRUE(there.save(local->id, 2024, retyped, 99));
    ASSERT_TRUE(there.merge(imported->client, imported->years, imported->learned));
    EXPECT_EQ(there.year_work(local->id, 2024)->dac.at(0).centimes, 5);
    EXPECT_EQ(there.year_work(local->id, 2024)->dac.at(1).centimes, 12'345);

    // In turn: no text, no format, a version too high, a client with neither number nor folder, a
    // correction without field and value, a quarter 5, and an amount given as text.
    for (
        char const* bad :
        {"", "{}", R"({"format":"quartalo-client","version":99,"client":{}})",
         R"({"format":"quartalo-client","version":1,"client":{"employer":"","folder":"","name":""}})",
         R"({"format":"quartalo-client","version":1,"client":{"employer":"1","folder":"/","name":""},"years":[{"year":2024,"corrections":[{"matricule":"M"}]}]})",
         R"({"format":"quartalo-client","version":1,"client":{"employer":"1","folder":"/","name":""},"years":[{"year":2024,"dac":[{"quarter":5,"centimes":1}]}]})",
         R"({"format":"quartalo-client","version":1,"client":{"employer":"1","folder":"/","name":""},"years":[{"year":2024,"dac":[{"quarter":1,"centimes":"1"}]}]})"}) {
        EXPECT_FALSE(read_export(bad)) << bad;
    }
    // A number or a list where a text or a flag belongs: the import names what is wrong.
    std::string const head =
        R"({"format":"quartalo-client","version":1,"client":{"employer":"1","folder":"/","name":""},)";
    for (
        auto const& [bad, says] : std::vector<std::pair<std::string, std::string>>{
            {R"({"format":7})", "Import : ce fichier n'est pas une sauvegarde de client Quartalo"},
            {head +
                 R"("years":[{"year":2024,"history":[{"kind":"pack","at":1,"files":[{"path":7,"sha256":"ff"}]}]}]})",
             "Import : « path » manque ou n'est pas un texte"},
            {head +
                 R"("years":[{"year":2024,"history":[{"kind":"pack","at":1,"files":[{"path":"/a","sha256":[]}]}]}]})",
             "Import : « sha256 » manque ou n'est pas un texte"},
            {head + R"("years":[{"year":2024,"includeNoCnas":"oui"}]})",
             "Import : « includeNoCnas » n'est ni vrai ni faux"},
            {head + R"("years":[{"year":2024,"filed":{"kind":1,"at":1,"employees":[]}}]})",
             "Import : la déclaration déposée n'est ni un pack ni une paire DAS"},
            {head + R"("years":[],"learned":[{"arabic":"محمد","latin":5}]})",
             "Import : « latin » manque ou n'est pas un texte"},
            {head + R"("years":[],"learned":[7]})", "Import : un nom appris n'est pas un objet"},
            {head + R"("years":[],"learned":[{"arabic":"محمد","latin":"Mohamed"}]})",
             "Import : un nom appris dont la forme latine n'est pas écrivable"},
            {head + R"("years":[],"learned":[{"arabic":"محمد","latin":"'); DROP TABLE clients; --"}]})",
             "Import : un nom appris dont la forme latine n'est pas écrivable"},
            {head + R"("years":[],"learned":[{"arabic":"","latin":"MOHAMED"}]})",
             "Import : un nom appris de forme arabe vide ou trop longue"}}) {
        auto read = read_export(bad);
        ASSERT_FALSE(read) << bad;
        EXPECT_EQ(read.error(), says) << bad;
    }
}

TEST(ClientStore, CarriesEveryLearnedNameInTheBackupTheNewestWinning) {
    StoreFolder folder;
    ClientStore here = open_store(folder.file("here.sqlite3"));
    auto a = here.find_or_add({"1111111111", "/payroll/A", "A"}, 1, true);
    auto b = here.find_or_add({"2222222222", "/payroll/B", "B"}, 1, true);
    YearChanges from_a;
    from_a.learned = {{"بنعلي", "BENALI", 0}, {"محمد", "MOHAMED", 0}};
    ASSERT_TRUE(here.save(a->id, 2024, from_a, 100));
    // Learned while working on another client: the user's knowledge all the same.
    YearChanges from_b;
    from_b.learned = {{"سمير", "SAMIR", 0}};
    ASSERT_TRUE(here.save(b->id, 2024, from_b, 200));
    // Exports client A, yet SAMIR, learned with B, is in it: two names from A and one from B make
    // 3.
    auto text = export_client(here, a->id);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(nlohmann::json::parse(*text)["learned"].size(), 3u);

    ClientStore there = open_store(folder.file("there.sqlite3"));
    auto local = there.find_or_add({"1111111111", "D:/A", "A"}, 1, true);
    YearChanges known;
    // Newer here than in the backup: stays. Older: gives way.
    known.learned = {{"محمد", "MOHAMMED", 150}, {"بنعلي", "BEN ALI", 50}};
    ASSERT_TRUE(there.save(local->id, 2024, known, 1));
    // Merging a second time must change nothing, so the list below holds three names and not six.
    for (int round = 0; round < 2; ++round) {
        auto imported = read_export(*text);
        ASSERT_TRUE(imported) << imported.error();
        ASSERT_TRUE(there.merge(imported->client, imported->years, imported->learned));
    }
    auto learned = there.learned_names();
    ASSERT_TRUE(learned);
    std::vector<std::tuple<std::string, std::string, Millis>> got;
    for (auto const& n : *learned) got.emplace_back(n.arabic, n.latin, n.at);
    EXPECT_EQ(got, (std::vector<std::tuple<std::string, std::string, Millis>>{
                       {"بنعلي", "BENALI", 100}, {"سمير", "SAMIR", 200}, {"محمد", "MOHAMMED", 150}}));

    // A backup made before names travelled reads as it did, and teaches none.
    auto older = nlohmann::json::parse(*text);
    older.erase("learned");
    auto imported = read_export(older.dump());
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_TRUE(imported->learned.empty());
    // Learned names were all that was saved for client A in 2024, and the backup still lists that
    // year.
    EXPECT_EQ(imported->years.size(), 1u);
}

TEST(ClientStore, KeepsTheMassesOfTheContributionReturnsPerYear) {
    StoreFolder folder;
    std::string const path = folder.file();
    std::int64_t id = 0;
    {
        ClientStore store = open_store(path);
        auto client = store.find_or_add({"1234567890", "/payroll/A", "A"}, 1, true);
        id = client->id;
        ASSERT_TRUE(store.save(id, 2024, sample_changes(), 2000));
        YearChanges other;
        other.dac = {{4, 7}};
        ASSERT_TRUE(store.save(id, 2023, other, 2500));
    }
    ClientStore store = open_store(path);
    auto work = store.year_work(id, 2024);
    ASSERT_TRUE(work) << work.error();
    ASSERT_EQ(work->dac.size(), 2u);
    EXPECT_EQ(work->dac[0].quarter, 1);
    EXPECT_EQ(work->dac[0].centimes, 90'000'000);
    EXPECT_EQ(work->dac[0].at, 2000);
    EXPECT_EQ(work->dac[1].quarter, 3);
    EXPECT_EQ(work->dac[1].centimes, 12'345);
    ASSERT_EQ(store.year_work(id, 2023)->dac.size(), 1u);

    // A quarter retyped replaces its mass, one cleared is forgotten, the others stay.
    YearChanges retyped;
    // A missing value clears a quarter; 0 is a mass like any other, and a negative one is
    // accepted. From quarters 1 and 3 this leaves 2 with 0 and 3 with -50.
    retyped.dac = {{1, std::nullopt}, {3, -50}, {2, 0}};
    ASSERT_TRUE(store.save(id, 2024, retyped, 3000));
    work = store.year_work(id, 2024);
    ASSERT_EQ(work->dac.size(), 2u);
    EXPECT_EQ(work->dac[0].quarter, 2);
    EXPECT_EQ(work->dac[0].centimes, 0);
    EXPECT_EQ(work->dac[1].centimes, -50);
    EXPECT_EQ(work->dac[1].at, 3000);
    // Discarding the year's corrections leaves the returns alone: they are not corrections.
    YearChanges discard;
    discard.discard = true;
    ASSERT_TRUE(store.save(id, 2024, discard, 4000));
    EXPECT_EQ(store.year_work(id, 2024)->dac.size(), 2u);

    // The table refuses a quarter that is none, and the change leaves nothing half done.
    YearChanges bad;
    // A valid correction goes along with quarter 5. The year has no corrections after the discard,
    // so one found below would mean that half the save was kept.
    bad.corrections = {{"M005", "nom", "X", "", ""}};
    bad.dac = {{5, 1}};
    EXPECT_FALSE(store.save(id, 2024, bad, 5000));
    EXPECT_EQ(store.year_work(id, 2024)->corrections.size(), 0u);

    // Forgetting the client forgets its returns.
    ASSERT_TRUE(store.remove(id));
    auto db = sql::Database::open(path, false);
    ASSERT_TRUE(db);
    // No filter on client or year: the mass kept for 2023 must be gone as well.
    auto left = sql::Statement::prepare(*db, "SELECT COUNT(*) FROM dac_masses");
    ASSERT_TRUE(left);
    ASSERT_TRUE(left->step());
    EXPECT_EQ(left->number(0), 0);
}

TEST(ClientStore, MigratesAFileOfTheSecondVersion) {
    StoreFolder folder;
    std::string const path = folder.file("clients.sqlite3");
    {
        auto db = sql::Database::open(path, true);
        ASSERT_TRUE(db);
        ASSERT_TRUE(migrate(*db, 0, 2));
        ASSERT_TRUE(db->exec(
            "INSERT INTO clients(id, employer, folder, name, added_at, read_at) VALUES(3, "
            "'1234567890', '/payroll/A', 'A', 1, 2);"
            "INSERT INTO years(client_id, year, form, lines) VALUES(3, 2024, '{}', 12);"
            "INSERT INTO corrections VALUES(3, 2024, 'M001', 'entree', '01/02/2020', '', 3, 'p');"
            "INSERT INTO history(client_id, year, kind, at, files) VALUES(3, 2024, 'das', 4, '[]');"));
        auto version = sql::Statement::prepare(*db, "PRAGMA user_version");
        ASSERT_TRUE(version);
        ASSERT_TRUE(version->step());
        ASSERT_EQ(version->number(0), 2);
    }
    ClientStore store = open_store(path);
    EXPECT_EQ(*store.version(), 3);
    EXPECT_FALSE(store.notice());
    auto work = store.year_work(3, 2024);
    ASSERT_TRUE(work) << work.error();
    // A value set in the old file has to come through the upgrade, while dac, which that file
    // never held, starts out empty.
    EXPECT_EQ(work->status.lines, 12);
    ASSERT_EQ(work->corrections.size(), 1u);
    EXPECT_EQ(work->corrections[0].value, "01/02/2020");
    EXPECT_EQ(work->history.size(), 1u);
    EXPECT_TRUE(work->dac.empty());
    YearChanges typed;
    typed.dac = {{2, 123}};
    ASSERT_TRUE(store.save(3, 2024, typed, 5));
    EXPECT_EQ(store.year_work(3, 2024)->dac.at(0).centimes, 123);
}

#ifndef _WIN32
// A child process saves without pause and reports each finished save through a pipe. The parent
// kills it on the way and compares the reports with what the file holds.
TEST(ClientStore, AKilledWriterLosesAtMostTheWriteInProgress) {
    StoreFolder folder;
    std::string const path = folder.file();
    std::int64_t client_id = 0;
    {
        // The store is closed before fork because a SQLite connection must not be carried across
        // it; the child opens its own.
        ClientStore store = open_store(path);
        client_id = store.find_or_add({"1234567890", "/A", "A"}, 1, true)->id;
    }
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        auto store = ClientStore::open(path);
        // _exit leaves without running exit handlers or flushing buffers copied from the parent.
        // Codes 2, 3 and 4 tell a failed open, save and pipe write apart.
        if (!store) _exit(2);
        // No end condition: the loop is left by the kill or by one of the _exit calls, so the
        // child never runs on into the parent's code.
        for (int i = 0;; ++i) {
            YearChanges changes;
            // Two rows per change: both or neither must survive.
            changes.corrections = {{"M" + std::to_string(i), "nom", "N" + std::to_string(i), "", ""},
                                   {"M" + std::to_string(i), "prenom", "P" + std::to_string(i), "", ""}};
            if (!store->save(client_id, 2024, changes, i)) _exit(3);
            // Told only once the change is committed.
            if (write(pipe_fds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    // Without this the parent would hold a write end itself, and the reading loop after the kill
    // would wait for ever instead of seeing the end of the pipe.
    close(pipe_fds[1]);
    // -1 stands for no report yet, which makes last + 1 the number of acknowledged saves: reports
    // 0 to 40 are 41 saves.
    int last = -1;
    int got = 0;
    while (last < 40 && read(pipe_fds[0], &got, sizeof got) == sizeof got) last = got;
    // SIGKILL cannot be caught, so the child gets no chance to close the database.
    kill(child, SIGKILL);
    // Whatever the child acknowledged before dying counts as written too.
    while (read(pipe_fds[0], &got, sizeof got) == sizeof got) last = got;
    close(pipe_fds[0]);
    int status = 0;
    // Waits until the child is gone, so that its file locks are released before the store is
    // opened again.
    waitpid(child, &status, 0);
    // A child that ended through _exit was not killed by a signal; the run would then prove
    // nothing about a kill, so it fails here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;

    ClientStore store = open_store(path);
    // SQLite recovers from the log left behind on the next open, so an interrupted writer must not
    // be taken for a damaged file.
    EXPECT_FALSE(store.notice());
    auto work = store.year_work(client_id, 2024);
    ASSERT_TRUE(work);
    std::size_t const pairs = work->corrections.size() / 2;
    EXPECT_EQ(work->corrections.size() % 2, 0u) << "half a change survived";
    // Every acknowledged change is there; at most the one in progress beyond.
    EXPECT_GE(pairs, static_cast<std::size_t>(last + 1));
    // With last at 40, 41 saves were acknowledged and one more may have been committed before its
    // report was sent, so 41 or 42 pairs are right.
    EXPECT_LE(pairs, static_cast<std::size_t>(last + 2));
}
#endif

}  // namespace
