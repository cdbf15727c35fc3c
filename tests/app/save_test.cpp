#include "app/save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "test_system.h"

namespace fs = std::filesystem;
using quartalo::app::save_file;

namespace {

class TempDir {
public:
    TempDir() : m_path(quartalo::test_support::make_scratch_folder("quartalo-save")) {}
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    ~TempDir()
    {
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }

    fs::path const& path() const { return m_path; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

    /// The names in the folder, to see that no temporary file stays behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (auto const& entry : fs::directory_iterator(m_path))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path m_path;
};

std::string read_all(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(std::string const& path, std::string const& text) { std::ofstream(path, std::ios::binary) << text; }

std::span<const std::uint8_t> bytes_of(std::string const& text)
{
    return {reinterpret_cast<std::uint8_t const*>(text.data()), text.size()};
}

std::string pack_text(std::size_t size, char fill)
{
    std::string text = "{\"pack\":\"";
    text.append(size, fill);
    return text + "\"}";
}

unsigned mode_of(std::string const& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::string os_reason(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

// Runs `body` in a child process (whose limits and identity may change
// without touching the test runner) and returns the text it reports.
std::string in_child(std::function<std::string()> const& body)
{
    int pipe_fds[2];
    EXPECT_EQ(::pipe(pipe_fds), 0);
    pid_t const child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        std::string const text = body();
        ssize_t const n = ::write(pipe_fds[1], text.data(), text.size());
        ::_exit(n == static_cast<ssize_t>(text.size()) ? 0 : 4);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return text;
}

std::string outcome_text(quartalo::Result<void> const& outcome) { return outcome ? "saved" : outcome.error(); }

// Whether the tests may become another user to meet permission checks.
bool can_drop_to_nobody() { return ::geteuid() == 0; }

void drop_to_nobody()
{
    // 65534 is "nobody" on Debian; any unprivileged id would do.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(3);
}

}  // namespace

// A volume that fills up in the middle of the save: the write fails part of
// the way through. The file size limit makes the system refuse writes past
// a point, as a full disk would.
TEST(SaveFile, AFailedWriteLeavesTheEarlierPackWhole)
{
    TempDir dir;
    std::string const target = dir.file("DAS_2024.quartalopack");
    std::string const earlier = pack_text(53'000, 'a');
    write_text(target, earlier);
    std::string const larger = pack_text(100'000, 'b');

    std::string const text = in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit const limit{16'384, 16'384};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return outcome_text(save_file(target, bytes_of(larger)));
    });
    EXPECT_EQ(text, "Écriture " + target + ": " + os_reason(EFBIG));
    EXPECT_EQ(read_all(target), earlier);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"DAS_2024.quartalopack"});
}

TEST(SaveFile, ReplacesTheFileInOneStepLeavingNothingBehind)
{
    TempDir dir;
    std::string const target = dir.file("pack.quartalopack");
    write_text(target, std::string(10'000, 'x'));
    // A reader that opened the earlier pack keeps reading all of it: the
    // file was replaced, not cut and rewritten.
    std::ifstream reader(target, std::ios::binary);
    ASSERT_TRUE(save_file(target, bytes_of("OK")));
    EXPECT_EQ(read_all(target), "OK");
    std::string const seen{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
    EXPECT_EQ(seen, std::string(10'000, 'x'));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"pack.quartalopack"});
}

TEST(SaveFile, NewFilesAreTheOwnersOnlyAndReplacedOnesKeepTheirMode)
{
    TempDir dir;
    mode_t const old_umask = ::umask(0);
    std::string const fresh = dir.file("new.quartalopack");
    auto const saved = save_file(fresh, bytes_of("{}"));
    std::string const shared = dir.file("shared.quartalopack");
    write_text(shared, "old");
    ::chmod(shared.c_str(), 0640);
    auto const replaced = save_file(shared, bytes_of("{}"));
    ::umask(old_umask);

    ASSERT_TRUE(saved) << saved.error();
    ASSERT_TRUE(replaced) << replaced.error();
    EXPECT_EQ(mode_of(fresh), 0600u);
    EXPECT_EQ(mode_of(shared), 0640u);
    EXPECT_EQ(read_all(shared), "{}");
}

TEST(SaveFile, OnlyRegularFilesAreWritten)
{
    TempDir dir;
    std::string const pipe = dir.file("pipe.quartalopack");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string const link_to_pipe = dir.file("link.quartalopack");
    fs::create_symlink(pipe, link_to_pipe);
    std::string const socket_path = dir.file("socket.quartalopack");
    int const sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr const*>(&address), sizeof address), 0);

    // Without a reader, a pipe would hold the save (and the window) forever;
    // a device would swallow the pack and report it saved.
    for (std::string const& path : {pipe, link_to_pipe, socket_path, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        auto const outcome = save_file(path, bytes_of("{\"a\":1}"));
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), "Écriture " + path + ": ce n'est pas un fichier ordinaire");
    }
    ::close(sock);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_symlink(link_to_pipe));
    EXPECT_TRUE(fs::is_socket(socket_path));
}

TEST(SaveFile, ThroughALinkTheLinkStaysAndItsFileIsWritten)
{
    TempDir dir;
    std::string const real = dir.file("real.quartalopack");
    write_text(real, "old content");
    std::string const link = dir.file("link.quartalopack");
    fs::create_symlink(real, link);
    ASSERT_TRUE(save_file(link, bytes_of("new")));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_all(real), "new");
}

TEST(SaveFile, APathHoldingANulIsRefusedNotCut)
{
    TempDir dir;
    std::string const path = dir.file("x.quartalopack") + std::string(1, '\0') + ".txt";
    auto const outcome = save_file(path, bytes_of("{}"));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "Écriture " + path + ": " + os_reason(EINVAL));
    EXPECT_TRUE(dir.names().empty());
}

// A folder that takes no new file (the user may write the pack, not beside
// it): the pack is written in place. Checked as an unprivileged user, since
// root writes through permission bits.
TEST(SaveFile, AFolderThatTakesNoNewFileGetsTheFileWrittenInPlace)
{
    if (!can_drop_to_nobody())
        GTEST_SKIP() << "needs root to act as an unprivileged user";
    TempDir dir;
    fs::path const locked = dir.path() / "locked";
    fs::create_directory(locked);
    std::string const target = (locked / "pack.quartalopack").string();
    write_text(target, std::string(5000, 'x'));
    fs::permissions(target, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    fs::permissions(locked, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);

    std::string const text = in_child([&] {
        drop_to_nobody();
        return outcome_text(save_file(target, bytes_of("in place")));
    });
    EXPECT_EQ(text, "saved");
    EXPECT_EQ(read_all(target), "in place");
    EXPECT_EQ(mode_of(target), 0666u);
}
