// The file seam as the reader relies on it, on whichever system it runs.

#include "base/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "base/path_text.h"
#include "test_system.h"

namespace quartalo::base {
namespace {

class Scratch {
public:
    Scratch() : m_path(test_support::make_scratch_folder("quartalo-base")) {}
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string path(std::string_view name) const { return path_text(m_path / path_from_text(name)); }
    std::string write(std::string_view name, std::string_view bytes) const {
        std::ofstream(path_from_text(path(name)), std::ios::binary) << bytes;
        return path(name);
    }

private:
    std::filesystem::path m_path;
};

FileHandle open_or_fail(std::string const& path) {
    OsError error = -1;
    FileHandle file = open_for_reading(path, error);
    EXPECT_TRUE(file.is_open()) << path << ": " << error_text(error);
    EXPECT_EQ(error, 0);
    return file;
}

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
    Case const cases[] = {
        {0, 4, "0123"}, {7, 10, "789"}, {10, 4, ""}, {1000, 4, ""}, {std::uint64_t{1} << 62, 4, ""},
        {~std::uint64_t{0} - 1, 4, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.offset);
        std::string bytes(c.size, '\0');
        IoOutcome const got = pread_full(file, bytes, c.offset);
        EXPECT_EQ(got.error, 0);
        EXPECT_EQ(bytes.substr(0, got.count), c.bytes);
    }
    EXPECT_EQ(read_some(file, 2), "34");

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
        std::ofstream writer(path_from_text(path), std::ios::binary | std::ios::in | std::ios::out);
        ASSERT_TRUE(writer.is_open());
        ASSERT_TRUE(writer.write("AFTER!", 6).flush());
    }
    EXPECT_EQ(read_some(file, 16), "AFTER!");
    std::error_code error;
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
        EXPECT_EQ(error_text_with_code(error), text + " (os error " + std::to_string(error) + ")");
    }
}

// A folder opens as on POSIX systems; reading it fails.
TEST(File, AFolderOpensButDoesNotRead) {
    Scratch folder;
    std::filesystem::create_directory(path_from_text(folder.path("DIR.DTA")));
    FileHandle const file = open_or_fail(folder.path("DIR.DTA"));
    char byte = 0;
    IoOutcome const got = read_full(file, {&byte, 1});
    EXPECT_EQ(got.count, 0u);
    EXPECT_EQ(got.error, test_support::folder_read_error());
}

}  // namespace
}  // namespace quartalo::base
