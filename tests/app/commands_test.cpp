/*
 * Runs the command handler against real files in scratch folders and checks both its reply and
 * what is left on disk. Many tests go through call, which takes the path out of the arguments,
 * grants it as the save dialog would, and flattens the two-layer reply into an Outcome. Tests
 * about the grants themselves keep one WriteGrants across calls and use call_with, since what one
 * call does to the grants decides what the next may write. Expected system reasons are built by
 * os_reason from codes that the test support supplies.
 */
#include "app/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/path_text.h"
#include "test_system.h"

namespace fs = std::filesystem;
using quartalo::app::handle_command;

namespace {

constexpr char no_pers0[] = "PERS0.DTA introuvable — ce dossier ne ressemble pas à un dossier PCPAIE.";

/// A fresh folder under the system's temporary folder, removed at the end of the test.
class TempDir {
public:
    TempDir() : m_path(quartalo::test_support::make_scratch_folder("quartalo-commands")) {}
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    ~TempDir() {
        std::error_code ec;
        // Gives the owner back full rights on the top folder, without which its entries could not
        // be listed or deleted. Both calls report through ec, so a failed cleanup cannot throw
        // from the destructor.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }

    fs::path const& path() const { return m_path; }
    std::string file(std::string_view name) const {
        return quartalo::base::path_text(m_path / quartalo::base::path_from_text(name));
    }

private:
    fs::path m_path;
};

fs::path native(std::string const& path) {
    // On Windows a path built straight from a narrow string would be read in the system's code
    // page, which could spoil names such as the Arabic one used below.
    return quartalo::base::path_from_text(path);
}

std::string read_all(std::string const& path) {
    // Binary mode keeps line ends and NUL bytes as they are. A file that cannot be opened reads as
    // empty text, so the test on empty files asks for existence and size instead.
    std::ifstream in(native(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(std::string const& path, std::string const& text) {
    std::ofstream(native(path), std::ios::binary) << text;
}

std::string quote(std::string const& text) {
    return nlohmann::json(text).dump();
}

// The reply as the page gets it: the value's JSON text or the rejection text.
struct Outcome {
    bool ok;
    std::string text;
};

// Grants what the user would have chosen in the save dialog: the call's own path.
quartalo::app::WriteGrants chosen(std::string const& args) {
    quartalo::app::WriteGrants grants;
    // Text that does not parse gives a discarded value and so no grant; likewise a path that is
    // missing or not a string. The command is then still called, and its own argument check has to
    // answer.
    auto const parsed = nlohmann::json::parse(args, nullptr, false);
    if (parsed.is_object() && parsed.contains("path") && parsed["path"].is_string())
        grants.allow_only({parsed["path"].get<std::string>()});
    return grants;
}

Outcome call_with(quartalo::app::WriteGrants& grants, std::string_view command, std::string const& args) {
    auto reply = handle_command(command, args, grants);
    // A non-void function cannot use ASSERT_TRUE, so an unhandled command is recorded here and a
    // placeholder is returned before the optional is read.
    EXPECT_TRUE(reply.has_value()) << command;
    if (!reply) return {false, "<not handled>"};
    if (*reply) return {true, **reply};
    return {false, reply->error()};
}

Outcome call(std::string_view command, std::string const& args) {
    // New grants for each call, so a target can be written again in the next call though one grant
    // allows a single write.
    auto grants = chosen(args);
    return call_with(grants, command, args);
}

std::string os_reason(quartalo::base::OsError code) {
    return quartalo::base::error_text_with_code(code);
}

}  // namespace

TEST(CommandHandler, AnswersOnlyItsTwoNamesExactly) {
    quartalo::app::WriteGrants none;
    // Empty arguments make both commands fail, but has_value() only tells whether the name was
    // recognised, so the failure inside does not matter here.
    EXPECT_TRUE(handle_command("scan_pcpaie_folder", "{}", none).has_value());
    EXPECT_TRUE(handle_command("write_file_bytes", "{}", none).has_value());
    // The last two names carry a NUL inside their explicit lengths, 17 and 20; a comparison that
    // stopped at the NUL would take them for the real commands.
    for (std::string_view name :
         {std::string_view("Scan_pcpaie_folder"), std::string_view("WRITE_FILE_BYTES"),
          std::string_view("write_file_bytes "), std::string_view(""), std::string_view("dialog:open"),
          std::string_view("write_file_bytes\0", 17), std::string_view("scan_pcpaie_folder\0x", 20)})
        EXPECT_FALSE(handle_command(name, "{}", none).has_value()) << name;
}

TEST(CommandHandler, ArgumentErrorsNameTheFirstFailingKeyInCommandOrder) {
    TempDir dir;
    std::string const target = dir.file("pack.quartalopack");
    std::string const p = quote(target);
    struct Case {
        char const* name;
        char const* command;
        std::string args;
        std::string expected;
    };
    std::string const scan_prefix = "invalid args `path` for command `scan_pcpaie_folder`: ";
    std::string const path_prefix = "invalid args `path` for command `write_file_bytes`: ";
    std::string const data_prefix = "invalid args `data` for command `write_file_bytes`: ";
    // Where two arguments are wrong, path is reported and data is not: the case with data [256]
    // and path true expects the path text. Indexes in the messages count from 0, so [1,256] fails
    // at index 1. A null counts as a wrong type, unlike an absent key, which is reported as
    // missing.
    Case const cases[] = {
        {"scan without path", "scan_pcpaie_folder", "{}",
         scan_prefix + "command scan_pcpaie_folder missing required key path"},
        {"scan path of the wrong case", "scan_pcpaie_folder", R"({"Path":"/"})",
         scan_prefix + "command scan_pcpaie_folder missing required key path"},
        {"scan path a number", "scan_pcpaie_folder", R"({"path":5})",
         scan_prefix + "invalid type: integer `5`, expected a string"},
        {"scan path null", "scan_pcpaie_folder", R"({"path":null})",
         scan_prefix + "invalid type: null, expected a string"},
        {"arguments not an object", "scan_pcpaie_folder", "[1]",
         scan_prefix + "invalid type: sequence, expected a map"},
        {"write without anything", "write_file_bytes", "{}",
         path_prefix + "command write_file_bytes missing required key path"},
        {"path is checked before data", "write_file_bytes", R"({"data":[256],"path":true})",
         path_prefix + "invalid type: boolean `true`, expected a string"},
        {"write without data", "write_file_bytes", "{\"path\":" + p + "}",
         data_prefix + "command write_file_bytes missing required key data"},
        {"byte 256", "write_file_bytes", "{\"path\":" + p + ",\"data\":[1,256]}",
         data_prefix + "invalid value: integer `256` at index 1, expected an integer from 0 to 255"},
        {"negative byte", "write_file_bytes", "{\"path\":" + p + ",\"data\":[-1]}",
         data_prefix + "invalid value: integer `-1` at index 0, expected an integer from 0 to 255"},
        {"fraction", "write_file_bytes", "{\"path\":" + p + ",\"data\":[0,1.5]}",
         data_prefix + "invalid type: floating point `1.5` at index 1, expected an integer from 0 to 255"},
        {"text element", "write_file_bytes", "{\"path\":" + p + ",\"data\":[\"7\"]}",
         data_prefix + "invalid type: string \"7\" at index 0, expected an integer from 0 to 255"},
        {"data a text", "write_file_bytes", "{\"path\":" + p + ",\"data\":\"abc\"}",
         data_prefix + "invalid type: string \"abc\", expected a sequence of integers from 0 to 255"},
        {"data an object", "write_file_bytes", "{\"path\":" + p + ",\"data\":{\"0\":1}}",
         data_prefix + "invalid type: map, expected a sequence of integers from 0 to 255"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // call grants the target whenever path is a string, so these refusals come from the
        // arguments and not from the grants.
        Outcome const out = call(c.command, c.args);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.text, c.expected);
    }
    // A command that fails on its arguments never reaches the disk.
    EXPECT_FALSE(fs::exists(native(target)));
}

TEST(CommandHandler, BadArgumentsLeaveAnExistingFileAlone) {
    TempDir dir;
    std::string const target = dir.file("pack.quartalopack");
    write_text(target, "keep me");
    // Only the third element is out of range. If bytes were written as they were read, the file
    // would already have lost its old content to the first two.
    Outcome const out = call("write_file_bytes", "{\"path\":" + quote(target) + ",\"data\":[1,2,300]}");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(read_all(target), "keep me");
}

TEST(WriteFileBytes, AcceptsEveryWayJsonCanSpellTheSameArguments) {
    TempDir dir;
    struct Case {
        char const* name;
        std::string args;
        std::string path;
        std::string bytes;
    };
    std::string const plain = dir.file("a.bin");
    // The folder as the inside of a JSON string (a Windows path's backslashes escaped).
    std::string folder = quote(quartalo::base::path_text(dir.path()));
    folder.pop_back();
    std::string const arabic = dir.file("ملف.quartalopack");
    // The first case expects NUL, A and 0xFF, and the explicit length 3 keeps the leading NUL from
    // ending the string. In the second, the extra member holds a bracket and a brace inside a
    // string, which must not be taken for the end of the value.
    Case const cases[] = {
        {"data before path, spaces everywhere",
         " { \"data\" : [ 0 , 65 ,255 ] , \"path\" : " + quote(plain) + " } ", plain,
         std::string("\0A\xff", 3)},
        {"escaped path and an extra key",
         "{\"path\":" + quote(arabic) + ",\"extra\":{\"x\":[\"]}\"]},\"data\":[104,105]}", arabic, "hi"},
        {"escapes in the path text", "{\"path\":" + folder + "\\/\\u0062.bin\",\"data\":[1]}",
         dir.file("b.bin"), "\x01"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome const out = call("write_file_bytes", c.args);
        ASSERT_TRUE(out.ok) << out.text;
        EXPECT_EQ(out.text, "null");
        EXPECT_EQ(read_all(c.path), c.bytes);
    }
}

TEST(WriteFileBytes, ReplacesALongerFileAndWritesEmptyFiles) {
    TempDir dir;
    std::string const target = dir.file("pack.quartalopack");
    // The 10000 old bytes must all go: a write over the start of the file without cutting it would
    // leave OK followed by 9998 x.
    write_text(target, std::string(10000, 'x'));
    ASSERT_TRUE(call("write_file_bytes", "{\"path\":" + quote(target) + ",\"data\":[79,75]}").ok);
    EXPECT_EQ(read_all(target), "OK");

    // An empty array is a valid write: it empties an existing file here and creates a new one
    // below.
    ASSERT_TRUE(call("write_file_bytes", "{\"path\":" + quote(target) + ",\"data\":[]}").ok);
    EXPECT_TRUE(fs::exists(native(target)));
    EXPECT_EQ(fs::file_size(native(target)), 0u);

    std::string const fresh = dir.file("new.quartalopack");
    ASSERT_TRUE(call("write_file_bytes", "{\"path\":" + quote(fresh) + ",\"data\":[ ]}").ok);
    EXPECT_TRUE(fs::exists(native(fresh)));
    EXPECT_EQ(fs::file_size(native(fresh)), 0u);
}

TEST(WriteFileBytes, SystemFailuresGiveThePathAndTheSystemReason) {
    TempDir dir;
    write_text(dir.file("plain-file"), "x");
    fs::create_directory(dir.path() / "a-folder");
    namespace support = quartalo::test_support;
    struct Case {
        char const* name;
        std::string path;
        quartalo::base::OsError code;
    };
    Case const cases[] = {
        {"folder that does not exist", dir.file("missing/pack.quartalopack"),
         support::missing_folder_error()},
        {"target is a folder", dir.file("a-folder"), support::folder_write_error()},
        {"parent is a file", dir.file("plain-file/pack.quartalopack"), support::parent_is_a_file_error()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome const out = call("write_file_bytes", "{\"path\":" + quote(c.path) + ",\"data\":[1,2,3]}");
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.text, "Écriture " + c.path + ": " + os_reason(c.code));
    }
    // The failed write must not have created the parent folder on its way.
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// Root writes through permission bits, so the refusal is checked as an
// unprivileged user in a child process when the tests run as root.
TEST(WriteFileBytes, AProtectedFolderGivesAccessDenied) {
    namespace support = quartalo::test_support;
    if (!support::has_permission_bits())
        GTEST_SKIP() << "Windows folders refuse new files through access lists, not permission bits";
    // When the tests' own user writes through permission bits, the attempt below would succeed and
    // prove nothing, so it has to run as another user.
    bool const as_nobody = support::writes_through_permissions();
    if (as_nobody && !support::can_act_as_unprivileged_user())
        GTEST_SKIP() << "cannot act as an unprivileged user";
    TempDir dir;
    fs::path const locked = dir.path() / "locked";
    fs::create_directory(locked);
    // Without perm_options these bits replace the old ones: everyone may list and enter the
    // folder, and nobody has the right to create a file in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The other user must be able to pass through the parent. Otherwise access would be denied
    // there, and the same error text would hide that locked was never reached.
    fs::permissions(dir.path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    std::string const target = quartalo::base::path_text(locked / "pack.quartalopack");
    std::string const args = "{\"path\":" + quote(target) + ",\"data\":[1]}";
    // Returns the text instead of checking it, because a failed expectation inside the child
    // process would not be counted in this one. The marker for a success cannot equal the expected
    // text, so a write that goes through fails the comparison.
    auto const attempt = [&] {
        auto grants = chosen(args);
        auto reply = handle_command("write_file_bytes", args, grants);
        return (reply && !*reply) ? reply->error() : std::string("<no failure>");
    };

    auto const text = as_nobody ? support::run_in_child([&] {
        support::act_as_unprivileged_user();
        return attempt();
    })
                                : std::optional<std::string>(attempt());
    EXPECT_EQ(text, "Écriture " + target + ": " + os_reason(support::access_denied_error()));
    EXPECT_FALSE(fs::exists(native(target)));
}

// A file marked read-only, as Windows users protect one.
TEST(WriteFileBytes, AReadOnlyFileGivesAccessDenied) {
    namespace support = quartalo::test_support;
    if (support::has_permission_bits())
        GTEST_SKIP() << "on POSIX systems the folder's permissions decide, checked above";
    if (!support::read_only_files_refuse_writes())
        GTEST_SKIP() << "this user writes read-only files (root under Wine)";
    TempDir dir;
    std::string const target = dir.file("pack.quartalopack");
    write_text(target, "keep me");
    fs::permissions(native(target), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Outcome const out = call("write_file_bytes", "{\"path\":" + quote(target) + ",\"data\":[1]}");
    // Write permission comes back before the folder is cleaned up, since TempDir restores rights
    // on the folder itself and not on the files inside, and Windows may refuse to delete a
    // read-only file.
    fs::permissions(native(target), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, "Écriture " + target + ": " + os_reason(support::access_denied_error()));
    EXPECT_EQ(read_all(target), "keep me");
}

// Code running in the page may write only what the user chose in the save
// dialog, and each such file once.
TEST(WriteFileBytes, WritesOnlyTheFilesChosenInTheSaveDialogOnceEach) {
    TempDir dir;
    std::string const pack = dir.file("DAS_2025.quartalopack");
    std::string const detail = dir.file("DAS_2025.txt");
    std::string const elsewhere = dir.file("elsewhere.txt");
    auto const args = [](std::string const& path) { return "{\"path\":" + quote(path) + ",\"data\":[49]}"; };
    auto const refusal = [](std::string const& path) {
        return "Écriture " + path + ": ce fichier n'a pas été choisi dans la fenêtre d'enregistrement";
    };
    quartalo::app::WriteGrants grants;
    grants.allow_only({pack, detail});

    struct Step {
        char const* name;
        std::string path;
        bool written;
    };
    // The order matters. The first two refusals must leave the grants intact, or the third step
    // could not write; the second path leads to the chosen file but is spelt differently, and that
    // is enough to refuse it. The third step uses up the grant of pack, so the fourth fails, while
    // detail keeps its own grant until the fifth.
    Step const steps[] = {
        {"a path nobody chose", elsewhere, false},
        {"the same folder spelt another way",
         quartalo::base::path_text(dir.path()) + "/./DAS_2025.quartalopack", false},
        {"the chosen file", pack, true},
        {"the chosen file a second time", pack, false},
        {"its declared companion", detail, true},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.name);
        Outcome const out = call_with(grants, "write_file_bytes", args(step.path));
        if (step.written) {
            EXPECT_TRUE(out.ok) << out.text;
        } else {
            EXPECT_FALSE(out.ok);
            EXPECT_EQ(out.text, refusal(step.path));
        }
    }
    EXPECT_FALSE(fs::exists(native(elsewhere)));
    EXPECT_EQ(read_all(pack), "1");
    // Deleted so that its absence at the end shows that no later call wrote it.
    fs::remove(native(pack));

    // A new dialog takes back what the earlier one allowed.
    grants.allow_only({elsewhere});
    EXPECT_FALSE(call_with(grants, "write_file_bytes", args(detail)).ok);
    // The same path was refused in the first step; only the new allow_only call makes the
    // difference.
    EXPECT_TRUE(call_with(grants, "write_file_bytes", args(elsewhere)).ok);
    EXPECT_FALSE(fs::exists(native(pack)));
}

// A long byte array reaches the command as the bytes the shell decoded; the
// argument rules and their order stay those of the JSON text.
TEST(WriteFileBytes, TakesTheDataTheShellReceivedAsBytes) {
    TempDir dir;
    std::string const target = dir.file("pack.quartalopack");
    std::string const data_prefix = "invalid args `data` for command `write_file_bytes`: ";
    std::string const path_prefix = "invalid args `path` for command `write_file_bytes`: ";
    struct Case {
        char const* name;
        std::string args;
        std::string expected;  // the rejection, or empty when written
    };
    // Each case is sent with the same bytes for data. In the second the text also says [1], and
    // the file must hold the four bytes instead. The other three fail on path or on the text, so
    // having the bytes at hand does not excuse bad arguments.
    Case const cases[] = {
        {"the bytes stand for data", "{\"path\":" + quote(target) + "}", ""},
        {"over a data member in the text too", "{\"path\":" + quote(target) + ",\"data\":[1]}", ""},
        {"path is still checked first", "{\"path\":3}",
         path_prefix + "invalid type: integer `3`, expected a string"},
        {"path still missing", "{}", path_prefix + "command write_file_bytes missing required key path"},
        {"a malformed text still fails", "{\"path\":" + quote(target) + ",}",
         path_prefix + "malformed JSON in the argument object"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(native(target));
        std::vector<quartalo::shell::ByteMember> members{{"data", {0, 'O', 'K', 255}}};
        // Granted from a well-formed text and not from c.args, whose path may be missing or
        // unreadable, so a refusal is due to the arguments alone.
        auto grants = chosen("{\"path\":" + quote(target) + "}");
        auto reply = handle_command("write_file_bytes", c.args, grants, members);
        ASSERT_TRUE(reply.has_value());
        if (c.expected.empty()) {
            ASSERT_TRUE(*reply) << reply->error();
            EXPECT_EQ(read_all(target), std::string("\0OK\xff", 4));
        } else {
            ASSERT_FALSE(*reply);
            EXPECT_EQ(reply->error(), c.expected);
            EXPECT_FALSE(fs::exists(native(target)));
        }
    }
    // Members under other names are no data.
    std::vector<quartalo::shell::ByteMember> other{{"bytes", {1}}};
    auto grants = chosen("{\"path\":" + quote(target) + "}");
    auto reply = handle_command("write_file_bytes", "{\"path\":" + quote(target) + "}", grants, other);
    ASSERT_TRUE(reply.has_value() && !*reply);
    EXPECT_EQ(reply->error(), data_prefix + "command write_file_bytes missing required key data");
}

TEST(ScanPcpaieFolder, PassesTheScanFailureTextOnUnchanged) {
    TempDir dir;
    // An empty folder and one that does not exist give the same text: either way PERS0.DTA is not
    // found.
    for (std::string const& path : {quartalo::base::path_text(dir.path()), dir.file("does-not-exist")}) {
        SCOPED_TRACE(path);
        Outcome const out = call("scan_pcpaie_folder", "{\"path\":" + quote(path) + "}");
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.text, no_pers0);
    }
}

TEST(ScanPcpaieFolder, RepliesWithTheScanAsValidJson) {
    fs::path const sample = QUARTALO_SAMPLE_DIR;
    if (!fs::exists(sample / "PERS0.DTA")) GTEST_SKIP() << "no sample folder at " << sample;
    Outcome const out =
        call("scan_pcpaie_folder", "{\"path\":" + quote(quartalo::base::path_text(sample)) + "}");
    ASSERT_TRUE(out.ok) << out.text;
    // Parsed without exceptions, so that broken JSON shows up as a discarded value and an ordinary
    // test failure.
    auto const scan = nlohmann::json::parse(out.text, nullptr, false);
    ASSERT_FALSE(scan.is_discarded());
    ASSERT_TRUE(scan.is_object());
    // Only the presence of the two keys is checked, not what they hold.
    EXPECT_TRUE(scan.contains("employees"));
    EXPECT_TRUE(scan.contains("years"));
}

// The DAS pair is written only once both files can be: a detail that is a
// link stops the save before its header is written, and nothing is.
TEST(WriteFileBytes, APairIsWrittenOnlyWhenBothFilesCanBe) {
    TempDir dir;
    std::string const header = dir.file("D24E0000000001.TXT");
    std::string const detail = dir.file("D24S0000000001.TXT");
    std::string const outside = dir.file("outside.txt");
    write_text(header, "earlier header");
    write_text(outside, "kept");
    std::error_code made;
    fs::create_symlink(native(outside), native(detail), made);
    if (made) GTEST_SKIP() << "this user may not make symbolic links";
    auto const args = [](std::string const& path) { return "{\"path\":" + quote(path) + ",\"data\":[49]}"; };
    quartalo::app::WriteGrants grants;
    grants.allow_only({header, detail});
    // The call asks for the header, yet the refusal names detail: the first write checks the other
    // granted file too. A header that had been written would read 1.
    Outcome const out = call_with(grants, "write_file_bytes", args(header));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, "Écriture " + detail + ": c'est un lien symbolique, qui n'est pas suivi");
    EXPECT_EQ(read_all(header), "earlier header");
    EXPECT_EQ(read_all(outside), "kept");
    // The save is over: nothing more of it may be written.
    EXPECT_FALSE(call_with(grants, "write_file_bytes", args(detail)).ok);
    // A write that followed the link would have changed this file and not the link.
    EXPECT_EQ(read_all(outside), "kept");
}

// More than 64 MiB is refused before anything is written, as bytes from the
// shell or as a JSON array, and the shell decodes no such member at all.
TEST(WriteFileBytes, RefusesMoreThan64MiB) {
    TempDir dir;
    std::string const target = dir.file("big.quartalopack");
    std::string const args = "{\"path\":" + quote(target) + "}";
    std::string const refusal =
        "invalid args `data` for command `write_file_bytes`: invalid length 67108865, "
        "expected at most 67108864 bytes";
    // (64u << 20) + 1 is 67108865, one byte over the limit of 67108864. The bytes are really
    // present here, and the third field is 0, as decode_web_call sets it for decoded members.
    std::vector<quartalo::shell::ByteMember> decoded{
        {"data", std::vector<std::uint8_t>((64u << 20) + 1, 7), 0}};
    // Decodes the arguments directly, with no grants involved, so the size rule is tested on its
    // own.
    auto const from_bytes = quartalo::app::decode_write_arguments(args, decoded);
    ASSERT_FALSE(from_bytes);
    EXPECT_EQ(from_bytes.error(), refusal);
    // The form decode_web_call gives an oversized member: no bytes, only their computed count in
    // the third field. It must be refused with the same text, not read as empty data.
    std::vector<quartalo::shell::ByteMember> undecoded{{"data", {}, (64u << 20) + 1}};
    auto const refused = quartalo::app::decode_write_arguments(args, undecoded);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), refusal);
    EXPECT_FALSE(fs::exists(native(target)));
}
