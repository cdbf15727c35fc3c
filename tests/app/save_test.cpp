#include "app/save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/path_text.h"
#include "test_system.h"

namespace fs = std::filesystem;
using quartalo::app::save_file;

namespace {

class TempDir {
public:
    TempDir() : m_path(quartalo::test_support::make_scratch_folder("quartalo-save")) {}
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    ~TempDir() {
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }

    fs::path const& path() const { return m_path; }
    std::string file(std::string_view name) const {
        return quartalo::base::path_text(m_path / quartalo::base::path_from_text(name));
    }

    /// The names in the folder, to see that no temporary file stays behind.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto const& entry : fs::directory_iterator(m_path))
            out.push_back(quartalo::base::path_text(entry.path().filename()));
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path m_path;
};

fs::path native(std::string const& path) {
    return quartalo::base::path_from_text(path);
}

std::string read_all(std::string const& path) {
    std::ifstream in(native(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(std::string const& path, std::string const& text) {
    std::ofstream(native(path), std::ios::binary) << text;
}

std::span<const std::uint8_t> bytes_of(std::string const& text) {
    return {reinterpret_cast<std::uint8_t const*>(text.data()), text.size()};
}

std::string pack_text(std::size_t size, char fill) {
    std::string text = "{\"pack\":\"";
    text.append(size, fill);
    return text + "\"}";
}

unsigned mode_of(std::string const& path) {
    return static_cast<unsigned>(fs::status(native(path)).permissions() & fs::perms::mask);
}

std::string os_reason(quartalo::base::OsError code) {
    return quartalo::base::error_text_with_code(code);
}

std::string outcome_text(quartalo::Result<void> const& outcome) {
    return outcome ? "saved" : outcome.error();
}

// Makes a symbolic link, which Windows allows only to some users.
bool make_symlink(std::string const& target, std::string const& link) {
    std::error_code error;
    fs::create_symlink(native(target), native(link), error);
    return !error;
}

}  // namespace

// A volume that fills up in the middle of the save: the write fails part of
// the way through. The file size limit makes the system refuse writes past
// a point, as a full disk would.
TEST(SaveFile, AFailedWriteLeavesTheEarlierPackWhole) {
    if (!quartalo::test_support::can_run_in_child())
        GTEST_SKIP() << "needs a child process with a file size limit (fork, RLIMIT_FSIZE)";
    TempDir dir;
    std::string const target = dir.file("DAS_2024.quartalopack");
    std::string const earlier = pack_text(53'000, 'a');
    write_text(target, earlier);
    std::string const larger = pack_text(100'000, 'b');

    auto const text = quartalo::test_support::run_in_child([&] {
        if (!quartalo::test_support::limit_file_size(16'384)) return std::string("no file size limit");
        return outcome_text(save_file(target, bytes_of(larger)));
    });
    EXPECT_EQ(text, "Écriture " + target + ": " + os_reason(quartalo::test_support::file_too_large_error()));
    EXPECT_EQ(read_all(target), earlier);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"DAS_2024.quartalopack"});
}

TEST(SaveFile, ReplacesTheFileLeavingNothingBehind) {
    TempDir dir;
    std::string const target = dir.file("pack.quartalopack");
    write_text(target, std::string(10'000, 'x'));
    ASSERT_TRUE(save_file(target, bytes_of("OK")));
    EXPECT_EQ(read_all(target), "OK");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"pack.quartalopack"});
    // Nothing of the temporary file's making stays on the saved one.
    EXPECT_FALSE(quartalo::test_support::is_hidden(target));
}

TEST(SaveFile, ReplacesTheFileInOneStepUnderAReader) {
    if (!quartalo::test_support::has_permission_bits())
        GTEST_SKIP() << "Windows renames nothing over a file that another program holds open";
    TempDir dir;
    std::string const target = dir.file("pack.quartalopack");
    write_text(target, std::string(10'000, 'x'));
    // A reader that opened the earlier pack keeps reading all of it: the
    // file was replaced, not cut and rewritten.
    std::ifstream reader(native(target), std::ios::binary);
    ASSERT_TRUE(save_file(target, bytes_of("OK")));
    EXPECT_EQ(read_all(target), "OK");
    std::string const seen{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
    EXPECT_EQ(seen, std::string(10'000, 'x'));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"pack.quartalopack"});
}

TEST(SaveFile, NewFilesAreTheOwnersOnlyAndReplacedOnesKeepTheirMode) {
    if (!quartalo::test_support::has_permission_bits())
        GTEST_SKIP() << "Windows keeps access lists, not permission bits";
    TempDir dir;
    std::uint32_t const old_mask = quartalo::test_support::set_creation_mask(0);
    std::string const fresh = dir.file("new.quartalopack");
    auto const saved = save_file(fresh, bytes_of("{}"));
    std::string const shared = dir.file("shared.quartalopack");
    write_text(shared, "old");
    fs::permissions(native(shared), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    auto const replaced = save_file(shared, bytes_of("{}"));
    quartalo::test_support::set_creation_mask(old_mask);

    ASSERT_TRUE(saved) << saved.error();
    ASSERT_TRUE(replaced) << replaced.error();
    EXPECT_EQ(mode_of(fresh), 0600u);
    EXPECT_EQ(mode_of(shared), 0640u);
    EXPECT_EQ(read_all(shared), "{}");
}

TEST(SaveFile, OnlyRegularFilesAreWritten) {
    namespace support = quartalo::test_support;
    TempDir dir;
    // Without a reader, a pipe would hold the save (and the window) forever;
    // a device would swallow the pack and report it saved. Each system has
    // some of these.
    std::vector<std::string> paths{support::null_device()};
    std::string const pipe = dir.file("pipe.quartalopack");
    if (support::make_fifo(pipe)) {
        paths.push_back(pipe);
        std::string const link_to_pipe = dir.file("link.quartalopack");
        if (make_symlink(pipe, link_to_pipe)) paths.push_back(link_to_pipe);
    }
    std::string const socket_path = dir.file("socket.quartalopack");
    if (support::make_socket_entry(socket_path)) paths.push_back(socket_path);

    for (std::string const& path : paths) {
        SCOPED_TRACE(path);
        auto const outcome = save_file(path, bytes_of("{\"a\":1}"));
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), "Écriture " + path + ": ce n'est pas un fichier ordinaire");
    }
    // Each entry is still what it was, and nothing was left beside them.
    std::vector<std::string> left = dir.names();
    for (std::string const& path : paths) {
        if (path == support::null_device()) continue;
        std::error_code error;
        EXPECT_TRUE(fs::exists(fs::symlink_status(native(path), error))) << path;
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(native(path), error))) << path;
    }
    EXPECT_EQ(left.size(), paths.size() - 1);
}

TEST(SaveFile, ThroughALinkTheLinkStaysAndItsFileIsWritten) {
    TempDir dir;
    std::string const real = dir.file("real.quartalopack");
    write_text(real, "old content");
    std::string const link = dir.file("link.quartalopack");
    if (!make_symlink(real, link)) GTEST_SKIP() << "this user may not make symbolic links";
    ASSERT_TRUE(save_file(link, bytes_of("new")));
    EXPECT_TRUE(fs::is_symlink(native(link)));
    EXPECT_EQ(read_all(real), "new");
}

TEST(SaveFile, APathHoldingANulIsRefusedNotCut) {
    TempDir dir;
    std::string const path = dir.file("x.quartalopack") + std::string(1, '\0') + ".txt";
    auto const outcome = save_file(path, bytes_of("{}"));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(),
              "Écriture " + path + ": " + os_reason(quartalo::test_support::invalid_path_error()));
    EXPECT_TRUE(dir.names().empty());
}

// A folder that takes no new file (the user may write the pack, not beside
// it): the pack is written in place. Checked as an unprivileged user, since
// root writes through permission bits.
TEST(SaveFile, AFolderThatTakesNoNewFileGetsTheFileWrittenInPlace) {
    if (!quartalo::test_support::has_permission_bits())
        GTEST_SKIP() << "Windows folders refuse new files through access lists, not permission bits";
    if (!quartalo::test_support::can_act_as_unprivileged_user())
        GTEST_SKIP() << "needs root to act as an unprivileged user";
    TempDir dir;
    fs::path const locked = dir.path() / "locked";
    fs::create_directory(locked);
    std::string const target = quartalo::base::path_text(locked / "pack.quartalopack");
    write_text(target, std::string(5000, 'x'));
    fs::permissions(
        target, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    fs::permissions(locked, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);

    auto const text = quartalo::test_support::run_in_child([&] {
        quartalo::test_support::act_as_unprivileged_user();
        return outcome_text(save_file(target, bytes_of("in place")));
    });
    EXPECT_EQ(text, "saved");
    EXPECT_EQ(read_all(target), "in place");
    EXPECT_EQ(mode_of(target), 0666u);
}

namespace {

using quartalo::app::SaveRole;
using quartalo::app::SaveSystem;

// What the injected operations saw and must answer; the seam takes plain
// function pointers, so they read it from here.
struct Injected {
    quartalo::base::OsError create_error = 0;
    quartalo::base::OsError replace_error = 0;
    std::uint64_t free_bytes = 0;
    std::uint32_t created_mode = 0;
};
Injected injected;

SaveSystem failing_system() {
    injected = Injected{};
    SaveSystem system;
    system.create_temporary = [](std::string const& path, std::uint32_t mode, std::string& created,
                                 quartalo::base::OsError& error) {
        injected.created_mode = mode;
        if (injected.create_error == 0)
            return quartalo::base::create_temporary_beside(path, mode, created, error);
        error = injected.create_error;
        return quartalo::base::FileHandle();
    };
    system.replace = [](std::string const& from, std::string const& to) {
        return injected.replace_error != 0 ? injected.replace_error : quartalo::base::replace_file(from, to);
    };
    system.free_space = [](std::string const&, std::uint64_t& bytes) {
        bytes = injected.free_bytes;
        return quartalo::base::OsError{0};
    };
    return system;
}

}  // namespace

// No free inode, a name too long for a temporary, a rename the system
// refuses: each is reported, and the earlier pack stays whole. Only a folder
// that takes no new file gets the pack written in place, and only when the
// volume holds all of it.
TEST(SaveFile, OnlyAFolderRefusingNewFilesIsWrittenInPlaceAndOnlyWithRoom) {
    namespace support = quartalo::test_support;
    struct Case {
        char const* name;
        quartalo::base::OsError create_error;
        quartalo::base::OsError replace_error;
        std::uint64_t free_bytes;
        bool saved;
        std::string reason;  // empty: the system's text for the error
    };
    // Any failure but a refusal of the folder: here a write past the size limit.
    quartalo::base::OsError const no_space = support::file_too_large_error();
    quartalo::base::OsError const denied = support::access_denied_error();
    Case const cases[] = {
        {"the temporary file not made (no room, no inode)", no_space, 0, 1 << 20, false, ""},
        {"the rename refused", 0, denied, 1 << 20, false, ""},
        {"a folder taking no new file, room enough", denied, 0, 1 << 20, true, ""},
        {"a folder taking no new file, too little room", denied, 0, 100, false,
         "pas assez de place libre sur le volume pour écrire le fichier"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string const target = dir.file("DAS_2024.quartalopack");
        std::string const earlier = pack_text(500, 'a');
        write_text(target, earlier);
        SaveSystem const system = failing_system();
        injected.create_error = c.create_error;
        injected.replace_error = c.replace_error;
        injected.free_bytes = c.free_bytes;
        std::string const larger = pack_text(5000, 'b');
        auto const outcome = save_file(target, bytes_of(larger), SaveRole::chosen, system);
        if (c.saved) {
            EXPECT_TRUE(outcome) << outcome.error();
            EXPECT_EQ(read_all(target), larger);
        } else {
            ASSERT_FALSE(outcome);
            quartalo::base::OsError const code = c.create_error != 0 ? c.create_error : c.replace_error;
            EXPECT_EQ(outcome.error(),
                      "Écriture " + target + ": " + (c.reason.empty() ? os_reason(code) : c.reason));
            EXPECT_EQ(read_all(target), earlier);
        }
        EXPECT_EQ(dir.names(), std::vector<std::string>{"DAS_2024.quartalopack"});
    }
}

// A name near the system's limit: the temporary file's own name stays short.
TEST(SaveFile, ALongFileNameIsStillReplacedWhole) {
    TempDir dir;
    std::string const name = std::string(240, 'n') + ".quartalopack";
    std::string const target = dir.file(name);
    write_text(target, pack_text(80'000, 'a'));
    std::string const newer = pack_text(100'000, 'b');
    auto const outcome = save_file(target, bytes_of(newer));
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(read_all(target), newer);
    EXPECT_EQ(dir.names(), std::vector<std::string>{name});
}

TEST(SaveFile, TheTemporaryIsTheOwnersOnlyUntilItGetsTheTargetsMode) {
    if (!quartalo::test_support::has_permission_bits())
        GTEST_SKIP() << "Windows keeps access lists, not permission bits";
    TempDir dir;
    std::string const shared = dir.file("shared.quartalopack");
    write_text(shared, "old");
    fs::permissions(native(shared), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::others_read);
    SaveSystem const system = failing_system();
    ASSERT_TRUE(save_file(shared, bytes_of("{}"), SaveRole::chosen, system));
    EXPECT_EQ(injected.created_mode, 0600u);
    EXPECT_EQ(mode_of(shared), 0644u);
}

TEST(SaveFile, AReadOnlyFileIsRefused) {
    if (!quartalo::test_support::has_permission_bits())
        GTEST_SKIP() << "on Windows the system itself refuses it (checked with the commands)";
    TempDir dir;
    std::string const target = dir.file("kept.quartalopack");
    write_text(target, "kept");
    fs::permissions(native(target), fs::perms::owner_read | fs::perms::group_read);
    auto const outcome = save_file(target, bytes_of("new"));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(),
              "Écriture " + target + ": " + os_reason(quartalo::test_support::access_denied_error()));
    EXPECT_EQ(read_all(target), "kept");
}

// A companion arrives with a payroll folder as easily as a pack: one that is
// a link, leading somewhere or nowhere, is never written through.
TEST(SaveFile, ACompanionThatIsALinkIsNeverWrittenThrough) {
    TempDir dir;
    fs::create_directory(dir.path() / "outside");
    std::string const outside = quartalo::base::path_text(dir.path() / "outside" / "profile");
    write_text(outside, "kept");
    std::string const nowhere = quartalo::base::path_text(dir.path() / "outside" / "made");
    std::string const to_file = dir.file("D24S0000000001.TXT");
    std::string const dangling = dir.file("D25S0000000001.TXT");
    if (!make_symlink(outside, to_file) || !make_symlink(nowhere, dangling))
        GTEST_SKIP() << "this user may not make symbolic links";
    for (std::string const& link : {to_file, dangling}) {
        SCOPED_TRACE(link);
        EXPECT_FALSE(quartalo::app::check_save_target(link, SaveRole::companion));
        auto const outcome = save_file(link, bytes_of("detail"), SaveRole::companion);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), "Écriture " + link + ": c'est un lien symbolique, qui n'est pas suivi");
        EXPECT_TRUE(fs::is_symlink(native(link)));
    }
    EXPECT_EQ(read_all(outside), "kept");
    EXPECT_FALSE(fs::exists(native(nowhere)));
}

// A chosen file that is a link: the file it leads to is replaced whole, in
// its own folder, and the link stays.
TEST(SaveFile, AChosenLinkIsReplacedWhereItLeads) {
    TempDir dir;
    fs::create_directory(dir.path() / "packs");
    std::string const real = quartalo::base::path_text(dir.path() / "packs" / "real.quartalopack");
    write_text(real, std::string(10'000, 'x'));
    std::string const link = dir.file("link.quartalopack");
    if (!make_symlink(real, link)) GTEST_SKIP() << "this user may not make symbolic links";
    std::ifstream reader(native(real), std::ios::binary);
    ASSERT_TRUE(save_file(link, bytes_of("new")));
    EXPECT_TRUE(fs::is_symlink(native(link)));
    EXPECT_EQ(read_all(real), "new");
    if (quartalo::test_support::has_permission_bits()) {
        // Replaced, not cut: a reader of the earlier file still reads all of it.
        std::string const seen{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
        EXPECT_EQ(seen, std::string(10'000, 'x'));
    }
    EXPECT_EQ(fs::directory_iterator(dir.path() / "packs")->path().filename(), "real.quartalopack");
}

// Temporary files left by a save stopped between write and rename: the
// user's own, more than a day old, go at the next save beside them.
TEST(SaveFile, StaleTemporariesBesideTheTargetAreRemoved) {
    TempDir dir;
    std::string const target = dir.file("pack.quartalopack");
    auto const make = [&](std::string const& name, std::chrono::hours age) {
        write_text(dir.file(name), "left over");
        fs::last_write_time(native(dir.file(name)), fs::file_time_type::clock::now() - age);
    };
    make(".quartalo-abcd1234.tmp", std::chrono::hours(30));
    make(".pack.quartalopack.k3j4h5g6.tmp", std::chrono::hours(48));
    make(".quartalo-fresh123.tmp", std::chrono::hours(1));
    make(".other.quartalopack.abcd1234.tmp", std::chrono::hours(48));
    make(".quartalo-abcd1234.tmp.keep", std::chrono::hours(48));
    ASSERT_TRUE(save_file(target, bytes_of("{}")));
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{".other.quartalopack.abcd1234.tmp", ".quartalo-abcd1234.tmp.keep",
                                        ".quartalo-fresh123.tmp", "pack.quartalopack"}));
}
