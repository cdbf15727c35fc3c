#include "app/save.h"

#include <gtest/gtest.h>

#include <algorithm>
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
