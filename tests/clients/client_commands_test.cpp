/*
 * Runs the client commands as a caller would, with JSON text going into handle_command and JSON
 * text coming out, and compares replies, error texts and what a later client_open reads back. Each
 * test first builds a ClientFileFolder, which points the commands at a fresh scratch database,
 * then a WriteGrants that it passes along with the commands. Steps meant to succeed go through
 * call, refused ones through rejection. Exports depend on the paths allowed in the WriteGrants
 * object and reads on those given to allow_client_imports, so a path has to be granted before the
 * command that uses it.
 */
#include "app/client_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "app/commands.h"
#include "base/path_text.h"
#include "test_system.h"

namespace fs = std::filesystem;
using nlohmann::json;
using quartalo::app::handle_command;
using quartalo::app::WriteGrants;

namespace {

// Gives one test its own client database. It has to be declared before the first command runs,
// since the commands take no database path and use what use_client_file_at last set. Copying is
// deleted because a second owner would delete the folder while the first still needs it.
class ClientFileFolder {
public:
    ClientFileFolder() : m_path(quartalo::test_support::make_scratch_folder("quartalo-client-commands")) {
        quartalo::app::use_client_file_at(file("clients.sqlite3"));
    }
    ClientFileFolder(ClientFileFolder const&) = delete;
    ClientFileFolder& operator=(ClientFileFolder const&) = delete;
    // The client file is pointed away before its folder goes, so the setting does not outlive the
    // file it names. The error_code overload reports a failed removal in ec instead of throwing,
    // which in a destructor would end the program.
    ~ClientFileFolder() {
        quartalo::app::use_client_file_at("");
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string file(std::string_view name) const {
        return quartalo::base::path_text(m_path / quartalo::base::path_from_text(name));
    }

private:
    fs::path m_path;
};

// handle_command answers on two levels: an empty outer value means there is no such command, an
// inner one without a value means an error. Both become exceptions here, so a failing step ends
// the test with its message instead of handing on an empty JSON value.
json call(std::string_view command, json const& args, WriteGrants& grants) {
    auto reply = handle_command(command, args.dump(), grants);
    if (!reply) throw std::runtime_error("no such command");
    if (!*reply) throw std::runtime_error(reply->error());
    return json::parse(reply->value());
}

// The counterpart of call for steps that must fail. An unknown command and a success both give an
// empty text, so a check for a message fails in either case. The arguments come as text so that a
// test can write them by hand.
std::string rejection(std::string_view command, std::string const& args, WriteGrants& grants) {
    auto reply = handle_command(command, args, grants);
    if (!reply || *reply) return "";
    return reply->error();
}

TEST(ClientCommands, OpenSaveAndOpenAgainBringsTheWorkBack) {
    ClientFileFolder folder;
    WriteGrants grants;
    json opened =
        call("client_open", {{"folder", "/p/A"}, {"employer", " 1234567890 "}, {"name", "A"}, {"year", 2025}},
             grants);
    std::int64_t const id = opened["client"]["id"];
    EXPECT_EQ(opened["client"]["employer"], "1234567890");
    EXPECT_TRUE(opened["work"]["corrections"].empty());

    // In these brace lists a list of [text, value] pairs becomes an object and other lists become
    // arrays, so the extra braces around a correction make a list holding one object. Dropping
    // them would send the object itself.
    call("client_save",
         {{"client", id},
          {"year", 2024},
          {"changes",
           {{"corrections",
             {{{"matricule", "M1"}, {"field", "nom"}, {"value", "BENALI"}, {"scanned", "بن علي"}}}}}}},
         grants);
    call("client_save",
         {{"client", id},
          {"year", 2025},
          {"changes",
           {{"form", {{"raisonSociale", "SARL A"}}},
            {"excluded", {{{"matricule", "M2"}, {"excluded", true}}}},
            {"corrections", {{{"matricule", "M1"}, {"field", "nas"}, {"value", "123"}, {"scanned", ""}}}}}}},
         grants);
    call("client_history",
         {{"client", id},
          {"year", 2025},
          {"entry", {{"kind", "pack"}, {"lines", 3}, {"mass", 100}, {"files", json::array()}}}},
         grants);

    // Found again by number from another folder; last year's work comes as `previous`.
    json again =
        call("client_open", {{"folder", "/q/A"}, {"employer", "1234567890"}, {"name", "A"}, {"year", 2025}},
             grants);
    // The folder differs from the first call and the id does not, so the employer number decides
    // which client this is.
    EXPECT_EQ(again["client"]["id"], id);
    EXPECT_EQ(again["work"]["form"]["raisonSociale"], "SARL A");
    EXPECT_EQ(again["work"]["corrections"].size(), 1u);
    EXPECT_EQ(again["work"]["excluded"][0]["matricule"], "M2");
    EXPECT_EQ(again["work"]["history"][0]["kind"], "pack");
    EXPECT_EQ(again["previous"]["corrections"][0]["value"], "BENALI");
    EXPECT_EQ(again["previous"]["corrections"][0]["scanned"], "بن علي");

    json list = call("client_list", json::object(), grants);
    ASSERT_EQ(list["clients"].size(), 1u);
    // Opening from the new folder also moved the client there. Its years are listed latest first,
    // so index 0 is 2025 although 2024 was saved earlier, and the exclusion of M2 does not add to
    // that year's correctionCount.
    EXPECT_EQ(list["clients"][0]["folder"], "/q/A");
    EXPECT_FALSE(list["clients"][0]["folderFound"]);
    EXPECT_EQ(list["clients"][0]["years"][0]["year"], 2025);
    EXPECT_EQ(list["clients"][0]["years"][0]["correctionCount"], 1);
}

// Whole messages are compared, so a change of wording breaks this test. client_save names client 1
// in a database without clients: a list given as changes is refused first, and the well-formed
// empty map gets as far as the unknown client.
TEST(ClientCommands, RefusesBadArgumentsWithTheBridgeTexts) {
    ClientFileFolder folder;
    WriteGrants grants;
    EXPECT_EQ(rejection("client_open", R"({"folder":"/A","employer":"","name":""})", grants),
              "invalid args `year` for command `client_open`: command client_open missing required key year");
    EXPECT_EQ(
        rejection("client_open", R"({"folder":"/A","employer":"","name":"","year":"2024"})", grants),
        "invalid args `year` for command `client_open`: invalid type: string \"2024\", expected an integer");
    EXPECT_EQ(rejection("client_save", R"({"client":1,"year":2024,"changes":[]})", grants),
              "invalid args `changes` for command `client_save`: invalid type: sequence, expected a map");
    EXPECT_EQ(rejection("client_save", R"({"client":1,"year":2024,"changes":{}})", grants),
              "Fichier des clients : client inconnu");
    // Command names are matched with their case. A miss gives an empty outer value and not an
    // error text, so rejection could not tell it from a success.
    EXPECT_FALSE(handle_command("Client_list", "{}", grants));
}

// Takes a backup out of one database and into another. Having exported to a path does not open it
// for import: the first import is refused until allow_client_imports names the file.
TEST(ClientCommands, ExportsAndImportsOnlyFilesTheUserChose) {
    ClientFileFolder folder;
    WriteGrants grants;
    json opened =
        call("client_open", {{"folder", "/p/A"}, {"employer", "1"}, {"name", "A"}, {"year", 2024}}, grants);
    std::int64_t const id = opened["client"]["id"];
    call("client_save",
         {{"client", id},
          {"year", 2024},
          {"changes",
           {{"corrections", {{{"matricule", "M1"}, {"field", "nom"}, {"value", "X"}, {"scanned", ""}}}}}}},
         grants);
    std::string const backup = folder.file("A.json");
    json const export_args = {{"client", id}, {"path", backup}};
    // The refusal has to come before the file is created, which the next check looks at.
    EXPECT_NE(rejection("client_export", export_args.dump(), grants), "");
    EXPECT_FALSE(fs::exists(quartalo::base::path_from_text(backup)));
    grants.allow_only({backup});
    call("client_export", export_args, grants);
    ASSERT_TRUE(fs::exists(quartalo::base::path_from_text(backup)));

    // On another computer: imported twice, kept once.
    quartalo::app::use_client_file_at(folder.file("other.sqlite3"));
    json const import_args = {{"path", backup}};
    EXPECT_NE(rejection("client_import", import_args.dump(), grants), "");
    // Each round allows the path again because an import uses the grant up. years is 1 in the
    // second round too, so it does not count only what was new.
    for (int round = 0; round < 2; ++round) {
        quartalo::app::allow_client_imports({backup});
        json imported = call("client_import", import_args, grants);
        EXPECT_EQ(imported["years"], 1);
    }
    // A grant serves once.
    EXPECT_NE(rejection("client_import", import_args.dump(), grants), "");
    json list = call("client_list", json::object(), grants);
    ASSERT_EQ(list["clients"].size(), 1u);
    EXPECT_EQ(list["clients"][0]["years"][0]["correctionCount"], 1);

    std::string const junk = folder.file("junk.json");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the import reads it. The other one-line writes in these tests rely on the same.
    std::ofstream(quartalo::base::path_from_text(junk)) << "{\"format\":\"other\"}";
    quartalo::app::allow_client_imports({junk});
    EXPECT_EQ(rejection("client_import", json{{"path", junk}}.dump(), grants),
              "Import : ce fichier n'est pas une sauvegarde de client Quartalo");

    // A backup holding a number where a text belongs fails as a backup, not as the program.
    json damaged = json::parse(std::ifstream(quartalo::base::path_from_text(backup)));
    // Starts from the real backup and replaces one year's history, so the numeric path is what the
    // message has to name.
    damaged["years"][0]["history"] = {
        {{"kind", "pack"}, {"at", 1}, {"files", {{{"path", 7}, {"sha256", "ff"}}}}}};
    std::ofstream(quartalo::base::path_from_text(junk)) << damaged.dump();
    quartalo::app::allow_client_imports({junk});
    EXPECT_EQ(rejection("client_import", json{{"path", junk}}.dump(), grants),
              "Import : « path » manque ou n'est pas un texte");
}

// Each row gives a command, the argument to spoil and a spoilt value, such as a text for a flag, 1
// for true or false for a hash. The client exists and the year is valid, so the refusal can come
// from that argument alone.
TEST(ClientCommands, RefusesMembersOfTheWrongKindWithoutAnInternalError) {
    ClientFileFolder folder;
    WriteGrants grants;
    json opened =
        call("client_open", {{"folder", "/p/A"}, {"employer", "1"}, {"name", "A"}, {"year", 2024}}, grants);
    std::int64_t const id = opened["client"]["id"];
    for (auto const& [command, key, value] : std::vector<std::tuple<std::string, std::string, json>>{
             {"client_save", "changes", {{"discard", "yes"}}},
             {"client_save", "changes", {{"excluded", {{{"matricule", "M1"}, {"excluded", 1}}}}}},
             {"client_history", "entry", {{"kind", 3}}},
             {"client_history", "entry", {{"kind", "pack"}, {"files", {{{"path", 7}, {"sha256", "ff"}}}}}},
             {"client_history",
              "entry",
              {{"kind", "pack"}, {"files", {{{"path", "/a"}, {"sha256", false}}}}}},
             {"client_filed", "filed", {{"kind", 1}, {"employees", json::array()}}}}) {
        std::string const text =
            rejection(command, json{{"client", id}, {"year", 2024}, {key, value}}.dump(), grants);
        // rfind with position 0 looks at the start and nowhere else, so this tests a prefix. The
        // rest of the message may differ from row to row and is printed on failure.
        EXPECT_EQ(text.rfind("invalid args `" + key + "` for command `" + command + "`", 0), 0u) << text;
    }
    // Nothing of them was kept.
    json again =
        call("client_open", {{"folder", "/p/A"}, {"employer", "1"}, {"name", "A"}, {"year", 2024}}, grants);
    EXPECT_TRUE(again["work"]["history"].empty());
    EXPECT_TRUE(again["work"]["excluded"].empty());
}

TEST(ClientCommands, KeepsTheNormalDeclarationFiledAndGivesItBackOnOpen) {
    ClientFileFolder folder;
    WriteGrants grants;
    json opened =
        call("client_open", {{"folder", "/p/A"}, {"employer", "1"}, {"name", "A"}, {"year", 2025}}, grants);
    std::int64_t const id = opened["client"]["id"];
    EXPECT_TRUE(opened["work"]["filed"].is_null());
    json const employee = {{"nas", "198503150012"},
                           {"nom", "BENALI"},
                           {"prenom", "ALI"},
                           {"dateNaissance", ""},
                           {"dateEntree", ""},
                           {"dateSortie", ""},
                           {"unite", "M"},
                           {"fonction", ""},
                           {"quarters", {{"1", {{"jours", "3"}, {"salaire", "60000.00"}}}}}};
    json const files = {{{"path", "/out/a.quartalopack"}, {"sha256", std::string(64, 'a')}}};
    json kept = call("client_filed",
                     {{"client", id},
                      {"year", 2024},
                      {"filed", {{"kind", "pack"}, {"files", files}, {"employees", {employee}}}}},
                     grants);
    // The request holds no time, so the command sets one and returns it; the reopened client has
    // to show that same value.
    EXPECT_TRUE(kept["at"].is_number_integer());
    EXPECT_EQ(kept["employees"][0], employee);

    json again =
        call("client_open", {{"folder", "/p/A"}, {"employer", "1"}, {"name", "A"}, {"year", 2025}}, grants);
    EXPECT_TRUE(again["work"]["filed"].is_null());
    EXPECT_EQ(again["previous"]["filed"]["employees"][0], employee);
    EXPECT_EQ(again["previous"]["filed"]["files"], files);
    EXPECT_EQ(again["previous"]["filed"]["at"], kept["at"]);
    // The list says nothing of the employees.
    json list = call("client_list", json::object(), grants);
    EXPECT_FALSE(list["clients"][0]["years"][0].contains("filed"));

    // Anything but the pack's employee records is refused, and the filing kept stays.
    json bad_quarter = employee;
    bad_quarter["quarters"] = {{"5", {{"jours", "3"}, {"salaire", "1.00"}}}};
    json bad_name = employee;
    bad_name["nom"] = 7;
    // Four refusals, each for one reason: a kind that cannot be filed, a quarter that does not
    // exist, a number for nom, and no employees member at all.
    for (json const& filed : {json{{"kind", "print"}, {"files", files}, {"employees", json::array()}},
                              json{{"kind", "pack"}, {"files", files}, {"employees", {bad_quarter}}},
                              json{{"kind", "das"}, {"files", files}, {"employees", {bad_name}}},
                              json{{"kind", "das"}, {"files", files}}}) {
        std::string const text =
            rejection("client_filed", json{{"client", id}, {"year", 2024}, {"filed", filed}}.dump(), grants);
        EXPECT_EQ(text.rfind("invalid args `filed` for command `client_filed`", 0), 0u) << text;
    }
    // Opened on 2024 this time, so the filing sits under work rather than previous. Finding the
    // first employee record shows that none of the refused filings replaced it.
    EXPECT_EQ(call("client_open", {{"folder", "/p/A"}, {"employer", "1"}, {"name", "A"}, {"year", 2024}},
                   grants)["work"]["filed"]["employees"][0],
              employee);
    // id belongs to the sole client of this database, so id + 1 names nobody. The filing is well
    // formed, which lets the call pass the argument checks and fail in the lookup.
    EXPECT_EQ(rejection("client_filed",
                        json{{"client", id + 1},
                             {"year", 2024},
                             {"filed", {{"kind", "pack"}, {"employees", json::array()}}}}
                            .dump(),
                        grants),
              "Fichier des clients : client inconnu");
}

// What is saved with client A in 2024 is there when client B is opened in 2023, so neither client
// nor year limits a learned name.
TEST(ClientCommands, LatinNamesLearnedForOneClientComeBackForAnother) {
    ClientFileFolder folder;
    WriteGrants grants;
    json a =
        call("client_open", {{"folder", "/p/A"}, {"employer", "1"}, {"name", "A"}, {"year", 2024}}, grants);
    EXPECT_EQ(a["learned"], json::object());
    // Sent as a list of pairs, but client_open gives the names back as one object keyed by the
    // Arabic form.
    json const learned = {{{"arabic", "بنعلي"}, {"latin", "BENALI"}},
                          {{"arabic", "عبدالقادر"}, {"latin", "ABDELKADER"}}};
    call("client_save", {{"client", a["client"]["id"]}, {"year", 2024}, {"changes", {{"learned", learned}}}},
         grants);
    json b =
        call("client_open", {{"folder", "/p/B"}, {"employer", "2"}, {"name", "B"}, {"year", 2023}}, grants);
    EXPECT_NE(b["client"]["id"], a["client"]["id"]);
    EXPECT_EQ(b["learned"], (json{{"بنعلي", "BENALI"}, {"عبدالقادر", "ABDELKADER"}}));

    // What the DAS files could not write is never learned, and the whole change is refused.
    for (json const& bad :
         {json{{"arabic", "محمد"}, {"latin", "Mohamed"}}, json{{"arabic", "محمد"}, {"latin", "محمد"}},
          json{{"arabic", ""}, {"latin", "MOHAMED"}}, json{{"latin", "MOHAMED"}},
          json{{"arabic", "محمد"}, {"latin", "'); DROP TABLE clients; --"}}}) {
        // A good correction travels with each bad name. If a save were applied in part, the
        // correction would show up in the last check, which expects none.
        json const args = {{"client", b["client"]["id"]},
                           {"year", 2023},
                           {"changes",
                            {{"corrections", {{{"matricule", "M1"}, {"field", "nom"}, {"value", "X"}}}},
                             {"learned", json::array({bad})}}}};
        EXPECT_NE(rejection("client_save", args.dump(), grants), "") << bad.dump();
    }
    json again =
        call("client_open", {{"folder", "/p/B"}, {"employer", "2"}, {"name", "B"}, {"year", 2023}}, grants);
    EXPECT_EQ(again["learned"].size(), 2u);
    EXPECT_TRUE(again["work"]["corrections"].empty());
}

TEST(ClientCommands, ReadsANamesListOnlyOnceChosenAndOfASaneSize) {
    ClientFileFolder folder;
    WriteGrants grants;
    std::string const list = folder.file("noms.csv");
    // Begins with the UTF-8 byte order mark and ends in CRLF; both must reach the caller
    // untouched. The file is written in binary mode because text mode on Windows would add a
    // second carriage return.
    std::string const text = "\xEF\xBB\xBFmatricule;nom;pr\xC3\xA9nom;nom latin;pr\xC3\xA9nom latin\r\n";
    std::ofstream(quartalo::base::path_from_text(list), std::ios::binary) << text;
    json const args = {{"path", list}};
    EXPECT_EQ(rejection("names_csv_read", args.dump(), grants),
              "Lecture " + list + ": ce fichier n'a pas été choisi dans la fenêtre d'ouverture");
    quartalo::app::allow_client_imports({list});
    EXPECT_EQ(call("names_csv_read", args, grants)["text"], text);
    EXPECT_NE(rejection("names_csv_read", args.dump(), grants), "");

    // A spreadsheet's own code page: the bytes that are not UTF-8 are replaced, the call goes through.
    std::ofstream(quartalo::base::path_from_text(list), std::ios::binary) << "M1;a;b;A\xCF"
                                                                             "CHA;B\r\n";
    quartalo::app::allow_client_imports({list});
    // 0xCF opens a two-byte sequence that C cannot complete, so that one byte becomes U+FFFD, the
    // bytes EF BF BD, and CHA follows intact. The literals are cut before CHA because C and A are
    // hex digits and would be read into the escape.
    EXPECT_EQ(call("names_csv_read", args, grants)["text"],
              "M1;a;b;A\xEF\xBF\xBD"
              "CHA;B\r\n");

    {
        std::ofstream big(quartalo::base::path_from_text(list), std::ios::binary);
        std::string const line(1024, 'x');
        // 9 * 1024 lines of 1024 bytes make 9,437,184 bytes, above 8 million as well as above 8
        // MiB (8,388,608). The scope then closes the stream, so the whole size is on disk when the
        // command runs.
        for (int i = 0; i < 9 * 1024; ++i) big << line;
    }
    quartalo::app::allow_client_imports({list});
    EXPECT_EQ(rejection("names_csv_read", args.dump(), grants),
              "Import : fichier trop grand pour une liste de noms (8 Mo au plus)");
}

TEST(ClientCommands, KeepsTheReturnsMassesTypedForAYear) {
    ClientFileFolder folder;
    WriteGrants grants;
    json opened =
        call("client_open", {{"folder", "/p/A"}, {"employer", "1"}, {"name", "A"}, {"year", 2024}}, grants);
    std::int64_t const id = opened["client"]["id"];
    EXPECT_TRUE(opened["work"]["dac"].empty());
    // Amounts are whole centimes: 9'000'000 is 90 000,00. Quarter 4 gets the smallest amount above
    // zero and is the one cleared next.
    json const typed = {
        {"dac", {{{"quarter", 1}, {"centimes", 9'000'000}}, {{"quarter", 4}, {"centimes", 1}}}}};
    call("client_save", {{"client", id}, {"year", 2024}, {"changes", typed}}, grants);
    // A null amount deletes the quarter. Quarter 1 is not named in this change and must stay, so
    // dac changes apply quarter by quarter and do not replace the list.
    json const cleared = {{"dac", {{{"quarter", 4}, {"centimes", nullptr}}}}};
    call("client_save", {{"client", id}, {"year", 2024}, {"changes", cleared}}, grants);
    json again =
        call("client_open", {{"folder", "/p/A"}, {"employer", "1"}, {"name", "A"}, {"year", 2024}}, grants);
    ASSERT_EQ(again["work"]["dac"].size(), 1u);
    EXPECT_EQ(again["work"]["dac"][0]["quarter"], 1);
    EXPECT_EQ(again["work"]["dac"][0]["centimes"], 9'000'000);

    for (json const& bad :
         {json{{"dac", {{{"quarter", 0}, {"centimes", 1}}}}}, json{{"dac", {{{"centimes", 1}}}}},
          json{{"dac", {{{"quarter", 2}, {"centimes", "1 000,00"}}}}}}) {
        EXPECT_NE(
            rejection("client_save", json{{"client", id}, {"year", 2024}, {"changes", bad}}.dump(), grants),
            "")
            << bad;
    }
    EXPECT_EQ(call("client_open", {{"folder", "/p/A"}, {"employer", "1"}, {"name", "A"}, {"year", 2024}},
                   grants)["work"]["dac"]
                  .size(),
              1u);
}

TEST(ClientCommands, ReadsOnlyTheReturnsFileTheUserOpened) {
    ClientFileFolder folder;
    WriteGrants grants;
    std::string const csv = folder.file("dac.csv");
    // "Période;Masse" as a spreadsheet on an Arabic Windows saves it: windows-1256, é is 0xE9.
    std::ofstream(quartalo::base::path_from_text(csv), std::ios::binary)
        << "P\xE9riode;Masse\r\nT1;90 000,00\r\n";
    json const args = {{"path", csv}};
    EXPECT_EQ(rejection("client_dac_file", args.dump(), grants),
              "Lecture " + csv + ": ce fichier n'a pas été choisi dans la fenêtre d'ouverture");
    quartalo::app::allow_client_imports({csv});
    // The lone byte 0xE9 is not valid UTF-8 and is decoded to é here, whereas names_csv_read puts
    // a replacement character in place of such a byte.
    EXPECT_EQ(call("client_dac_file", args, grants)["text"], "Période;Masse\r\nT1;90 000,00\r\n");
    // A grant serves once.
    EXPECT_NE(rejection("client_dac_file", args.dump(), grants), "");

    std::string const utf8 = folder.file("dac-utf8.csv");
    std::ofstream(quartalo::base::path_from_text(utf8), std::ios::binary) << "الفترة;الكتلة\nT2;1\n";
    quartalo::app::allow_client_imports({utf8});
    // Text that is already UTF-8 comes back as it was and is not decoded a second time.
    EXPECT_EQ(call("client_dac_file", json{{"path", utf8}}, grants)["text"], "الفترة;الكتلة\nT2;1\n");

    std::string const big = folder.file("big.csv");
    {
        std::ofstream out(quartalo::base::path_from_text(big), std::ios::binary);
        std::string const line = "T1;1\n";
        // The count is tested before a line is added, so the loop stops just past the limit: lines
        // of 5 bytes pass 1,048,576 after 209,716 of them, at 1,048,580 bytes.
        for (std::size_t written = 0; written <= std::size_t{1024} * 1024; written += line.size())
            out << line;
    }
    quartalo::app::allow_client_imports({big});
    EXPECT_EQ(rejection("client_dac_file", json{{"path", big}}.dump(), grants),
              "Import DAC : fichier trop grand (1 Mio au plus)");
}

TEST(ClientCommands, AFileThatCannotBeOpenedFailsTheCallNotTheProgram) {
    ClientFileFolder folder;
    WriteGrants grants;
    // A folder stands where the database file should be.
    std::string const blocked = folder.file("blocked");
    // SQLite cannot open a directory as a database, so the open fails whatever rights the test
    // runs with.
    fs::create_directories(quartalo::base::path_from_text(blocked));
    quartalo::app::use_client_file_at(blocked);
    std::string const text = rejection("client_list", "{}", grants);
    EXPECT_EQ(text.rfind("Fichier des clients", 0), 0u) << text;
    EXPECT_TRUE(fs::is_directory(quartalo::base::path_from_text(blocked)));
}

}  // namespace
