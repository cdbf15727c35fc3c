// The file seam as the reader relies on it, on whichever system it runs.

#include "base/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "base/path_text.h"
#include "test_system.h"

namespace quartalo::base {
namespace {

// Exercises the file operations of base/file.h on real files, with a new scratch folder for nearly
// every test. Calls report failure as an OsError, returned or set through a reference, where 0
// means success, and reads and writes pair it with a byte count. What the calls did is mostly
// checked from outside, through standard streams and folder listings. Expected error codes come
// from test_support, so the same assertions hold on each system. The writing tests follow the
// order a save needs: create, write, close, then replace.
class Scratch {
public:
    Scratch() : m_path(test_support::make_scratch_folder("quartalo-base")) {}
    // Not copyable, because each copy's destructor would delete the same folder, the first while
    // the other still used it.
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;
    // Tests declare their Scratch before any file handle, so handles are destroyed first and the
    // folder is removed with nothing in it still open. The error_code overload keeps a failed
    // cleanup from throwing out of the destructor.
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // The name is UTF-8 and may hold slashes to reach into subfolders. Nothing is created or
    // checked, so it also serves for paths that must be missing.
    std::string path(std::string_view name) const { return path_text(m_path / path_from_text(name)); }
    // The unnamed stream is destroyed at the end of its statement, so the bytes are flushed and
    // the file closed before the path is returned.
    std::string write(std::string_view name, std::string_view bytes) const {
        std::ofstream(path_from_text(path(name)), std::ios::binary) << bytes;
        return path(name);
    }

    std::string read(std::string const& path) const {
        std::ifstream in(path_from_text(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Directory iteration has no set order, hence the sort. Dot files are listed too, so a
    // leftover temporary file would show up here.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto const& entry : std::filesystem::directory_iterator(m_path))
            out.push_back(path_text(entry.path().filename()));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::filesystem::path const& root() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A view, not a copy: the text must outlive the span, as the string literals passed here do.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<std::uint8_t const*>(text.data()), text.size()};
}

FileHandle open_or_fail(std::string const& path) {
    // Starts at -1 so that the check for 0 proves a successful open sets the error itself.
    OsError error = -1;
    FileHandle file = open_for_reading(path, error);
    EXPECT_TRUE(file.is_open()) << path << ": " << error_text(error);
    EXPECT_EQ(error, 0);
    return file;
}

// Asks for size bytes and trims the buffer to the count delivered, so a shorter result means the
// file ended, not that the read failed.
std::string read_some(FileHandle const& file, std::size_t size) {
    std::string bytes(size, '\0');
    IoOutcome const got = read_full(file, bytes);
    EXPECT_EQ(got.error, 0);
    bytes.resize(got.count);
    return bytes;
}

// Positioned reads leave the position where sequential reads left it, and
// any offset, however large, reads as the end of the file.
TEST(File, PositionedReadsLeaveThePositionAlone) {
    Scratch folder;
    FileHandle const file = open_or_fail(folder.write("F", "0123456789"));
    EXPECT_EQ(read_some(file, 3), "012");

    struct Case {
        std::uint64_t offset;
        std::size_t size;
        std::string bytes;
    };
    // On a ten-byte file, ten bytes asked at offset 7 give only three, and offset 10 is exactly
    // the end. The last offset, 2^64 - 2, does not fit a signed 64-bit file offset and would turn
    // into -2 if merely converted; it too must read as the end.
    Case const cases[] = {
        {0, 4, "0123"},
        {7, 10, "789"},
        {10, 4, ""},
        {1000, 4, ""},
        {std::uint64_t{1} << 62, 4, ""},
        {~std::uint64_t{0} - 1, 4, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.offset);
        std::string bytes(c.size, '\0');
        IoOutcome const got = pread_full(file, bytes, c.offset);
        EXPECT_EQ(got.error, 0);
        EXPECT_EQ(bytes.substr(0, got.count), c.bytes);
    }
    // The first read took bytes 0 to 2, so "34" shows that none of the positioned reads moved the
    // position.
    EXPECT_EQ(read_some(file, 2), "34");

    // From offset 8 only two of the five bytes asked remain. The next read gives nothing and no
    // error, and seeking back makes the same handle readable again.
    EXPECT_EQ(seek_to(file, 8), 0);
    EXPECT_EQ(read_some(file, 5), "89");
    EXPECT_EQ(read_some(file, 5), "");
    EXPECT_EQ(seek_to(file, 1), 0);
    EXPECT_EQ(read_some(file, 1), "1");
}

// A file open for reading stays open to other programs: they may write it
// and delete it meanwhile.
TEST(File, ReadingLetsOthersWriteAndDelete) {
    Scratch folder;
    std::string const path = folder.write("SHARED.DTA", "before");
    FileHandle const file = open_or_fail(path);
    {
        // Opening with both in and out keeps the existing content, where out alone would cut the
        // file. The new text has the same six bytes of length, so it covers the old one fully.
        std::ofstream writer(path_from_text(path), std::ios::binary | std::ios::in | std::ios::out);
        ASSERT_TRUE(writer.is_open());
        ASSERT_TRUE(writer.write("AFTER!", 6).flush());
    }
    // The handle was opened before the write and still sees the new bytes, so opening must not
    // read ahead.
    EXPECT_EQ(read_some(file, 16), "AFTER!");
    std::error_code error;
    // The handle is still open here. On Windows this works only if the file was opened with delete
    // sharing.
    EXPECT_TRUE(std::filesystem::remove(path_from_text(path), error)) << error.message();
}

// A folder named by the user in Arabic letters, given as UTF-8 like every
// path the page sends.
TEST(File, ArabicFolderAndFileNames) {
    Scratch folder;
    std::string const arabic = "دفتر الأجور ٢٠٢٤";
    std::filesystem::path const inner = path_from_text(folder.path(arabic));
    ASSERT_TRUE(std::filesystem::create_directory(inner));
    std::string const file_path = folder.path(arabic + "/رواتب.DTA");
    std::ofstream(path_from_text(file_path), std::ios::binary) << "payload";

    EXPECT_EQ(read_some(open_or_fail(file_path), 16), "payload");
    std::filesystem::directory_iterator it(inner);
    // Must stop the test on failure, since the end iterator may not be dereferenced below.
    ASSERT_NE(it, std::filesystem::directory_iterator());
    EXPECT_EQ(path_text(it->path().filename()), "رواتب.DTA");
    EXPECT_TRUE(it->path() == path_from_text(file_path)) << path_text(it->path());
}

TEST(File, OpenFailuresGiveTheSystemsError) {
    Scratch folder;
    struct Case {
        char const* name;
        std::string path;
        OsError error;
    };
    // Windows has separate codes for a missing file and a missing folder, while POSIX systems use
    // one for both.
    Case const cases[] = {
        {"missing file", folder.path("NONE.DTA"), test_support::missing_file_error()},
        {"missing folder", folder.path("none/NONE.DTA"), test_support::missing_folder_error()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        OsError error = 0;
        FileHandle const file = open_for_reading(c.path, error);
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(error, c.error);

        // The system's own words, as one line without a closing period,
        // then the code in the form the write failures show.
        std::string const text = error_text(error);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.back(), '.') << text;
        EXPECT_NE(text.back(), ' ') << text;
        // For code 2, the suffix is " (os error 2)".
        EXPECT_EQ(error_text_with_code(error), text + " (os error " + std::to_string(error) + ")");
    }
}

// A folder opens as on POSIX systems; reading it fails.
TEST(File, AFolderOpensButDoesNotRead) {
    Scratch folder;
    std::filesystem::create_directory(path_from_text(folder.path("DIR.DTA")));
    // The open itself must succeed, so the error can only come from the read below.
    FileHandle const file = open_or_fail(folder.path("DIR.DTA"));
    char byte = 0;
    IoOutcome const got = read_full(file, {&byte, 1});
    EXPECT_EQ(got.count, 0u);
    EXPECT_EQ(got.error, test_support::folder_read_error());
}

// ---- Writing --------------------------------------------------------------

TEST(FileWriting, CreatesOnlyNewFilesAndCutsOnlyWhenAsked) {
    Scratch folder;
    std::string const path = folder.path("ملف.quartalopack");
    OsError error = -1;
    FileHandle created = create_new_for_writing(path, 0600, error);
    ASSERT_TRUE(created.is_open()) << error_text(error);
    EXPECT_EQ(error, 0);
    IoOutcome const written = write_all(created, bytes_of("first content"));
    EXPECT_EQ(written.count, 13u);
    EXPECT_EQ(written.error, 0);
    EXPECT_EQ(sync_to_disk(created), 0);
    // Closing explicitly gives the test the close error, which a destructor could not return. The
    // handle must then count as closed.
    EXPECT_EQ(close_file(created), 0);
    EXPECT_FALSE(created.is_open());

    // The error still holds 0 from the first creation, so this refusal has to set it. The content
    // check further down shows that the refused call left the file alone.
    FileHandle const again = create_new_for_writing(path, 0600, error);
    EXPECT_FALSE(again.is_open());
    EXPECT_EQ(error, test_support::file_exists_error());

    // Opening for writing keeps the content; only the cut removes it.
    FileHandle reopened = open_for_writing(path, 0600, error);
    ASSERT_TRUE(reopened.is_open()) << error_text(error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(is_regular_file(reopened, error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(folder.read(path), "first content");
    EXPECT_EQ(truncate_to_zero(reopened), 0);
    EXPECT_EQ(folder.read(path), "");
    // Nothing was read or written through this handle before the cut, so the write starts at
    // offset 0.
    EXPECT_EQ(write_all(reopened, bytes_of("second")).count, 6u);
    EXPECT_EQ(close_file(reopened), 0);
    EXPECT_EQ(folder.read(path), "second");

    EXPECT_EQ(remove_file(path), 0);
    EXPECT_TRUE(folder.names().empty());
    EXPECT_EQ(remove_file(path), test_support::missing_file_error());
}

// The save's temporary file: beside its target, hidden while
// it is one, and no longer once it has replaced the target.
TEST(FileWriting, ATemporaryFileBesideReplacesItsTarget) {
    Scratch folder;
    std::string const target = folder.write("DAS 2024.quartalopack", "earlier pack");
    OsError error = -1;
    std::string created;
    FileHandle temporary = create_temporary_beside(target, 0600, created, error);
    ASSERT_TRUE(temporary.is_open()) << error_text(error);
    EXPECT_EQ(error, 0);
    std::vector<std::string> const during = folder.names();
    ASSERT_EQ(during.size(), 2u);
    // Picks whichever entry is not the target, without relying on how the two names sort.
    std::string const name = during[0] == "DAS 2024.quartalopack" ? during[1] : during[0];
    EXPECT_EQ(folder.path(name), created);
    // A name of fixed length, whatever the target's: ".quartalo-" + 8 letters or digits + ".tmp".
    EXPECT_EQ(name.size(), 22u) << name;
    EXPECT_EQ(name.rfind(".quartalo-", 0), 0u) << name;
    // The prefix has 10 characters and the random part 8, so the ending starts at 18 and its 4
    // characters bring the length to 22.
    EXPECT_EQ(name.substr(18), ".tmp") << name;
    EXPECT_TRUE(test_support::is_hidden(created));

    EXPECT_EQ(write_all(temporary, bytes_of("new pack")).count, 8u);
    // Closed before the rename, because Windows may refuse to rename a file that is still open.
    EXPECT_EQ(close_file(temporary), 0);
    EXPECT_EQ(replace_file(created, target), 0);
    // On POSIX systems the new name belongs to the folder's data, so syncing the file alone would
    // not make the rename durable.
    EXPECT_EQ(sync_folder(path_text(folder.root())), 0);
    EXPECT_EQ(folder.read(target), "new pack");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"DAS 2024.quartalopack"});
    EXPECT_FALSE(test_support::is_hidden(target));
}

TEST(FileWriting, PathStatusTellsWhatAPathLeadsTo) {
    Scratch folder;
    std::string const file = folder.write("FILE", "x");
    std::filesystem::create_directory(path_from_text(folder.path("DIR")));
    struct Case {
        char const* name;
        std::string path;
        FileKind kind;
    };
    // A missing path, even one whose parent is missing, is an answer and not a failure: the kind
    // says so and the error is 0.
    Case const cases[] = {
        {"missing", folder.path("NONE"), FileKind::missing},
        {"in a missing folder", folder.path("NONE/FILE"), FileKind::missing},
        {"regular file", file, FileKind::regular},
        {"folder", folder.path("DIR"), FileKind::directory},
        {"device", test_support::null_device(), FileKind::other},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        OsError error = -1;
        PathStatus const status = path_status(c.path, error);
        EXPECT_EQ(error, 0) << error_text(error);
        EXPECT_EQ(status.kind, c.kind);
        EXPECT_FALSE(status.is_link);
    }

    // Links are followed, and said to be links.
    std::error_code made;
    std::filesystem::create_symlink(path_from_text(file), path_from_text(folder.path("LINK")), made);
    if (made) GTEST_SKIP() << "this user may not make symbolic links";
    std::filesystem::create_symlink(path_from_text(folder.path("NONE")),
                                    path_from_text(folder.path("DANGLING")));
    OsError error = -1;
    // The kind describes what the link leads to, while is_link describes the path itself. Together
    // they tell a dangling link (missing, but a link) from a path with no entry at all.
    PathStatus const link = path_status(folder.path("LINK"), error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(link.is_link);
    EXPECT_EQ(link.kind, FileKind::regular);
    PathStatus const dangling = path_status(folder.path("DANGLING"), error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(dangling.is_link);
    EXPECT_EQ(dangling.kind, FileKind::missing);
}

TEST(FileWriting, ADeviceIsNoRegularFile) {
    OsError error = -1;
    FileHandle const device = open_for_writing(test_support::null_device(), 0600, error);
    ASSERT_TRUE(device.is_open()) << error_text(error);
    // A "no" comes with error 0, which keeps it apart from a check that failed.
    EXPECT_FALSE(is_regular_file(device, error));
    EXPECT_EQ(error, 0);
}

// The system would read the path up to the NUL and act on another file.
TEST(FileWriting, PathsHoldingANulAreRefused) {
    Scratch folder;
    std::string const kept = folder.write("KEPT", "x");
    // Cut at the NUL, this path would name KEPT, which exists. A call that ignored the rest would
    // therefore succeed, or delete KEPT, and be noticed.
    std::string const path = kept + std::string(1, '\0') + ".tmp";
    OsError const invalid = test_support::invalid_path_error();
    OsError error = 0;
    EXPECT_FALSE(open_for_reading(path, error).is_open());
    EXPECT_EQ(error, invalid);
    // Reset before each call, so the code left by the previous refusal cannot pass for this one's.
    error = 0;
    (void)path_status(path, error);
    EXPECT_EQ(error, invalid);
    error = 0;
    EXPECT_FALSE(create_new_for_writing(path, 0600, error).is_open());
    EXPECT_EQ(error, invalid);
    error = 0;
    std::string created;
    EXPECT_FALSE(create_temporary_beside(path, 0600, created, error).is_open());
    EXPECT_EQ(error, invalid);
    EXPECT_TRUE(created.empty());
    error = 0;
    EXPECT_FALSE(open_for_writing(path, 0600, error).is_open());
    EXPECT_EQ(error, invalid);
    // Either argument may hold the NUL, so both positions are tried. Cut short, each call would
    // rename KEPT onto itself and report success.
    EXPECT_EQ(replace_file(path, kept), invalid);
    EXPECT_EQ(replace_file(kept, path), invalid);
    EXPECT_EQ(remove_file(path), invalid);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"KEPT"});
    EXPECT_EQ(folder.read(kept), "x");
}

}  // namespace
}  // namespace quartalo::base
