// The Windows side of the file seam: what only Windows has (reparse points,
// access lists, ReplaceFileW, long and aliased names), with the failures
// Wine cannot make injected through the seam.

#include <windows.h>
// The headers below need windows.h.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "base/file.h"
#include "base/file_detail_win32.h"
#include "base/path_text.h"
#include "test_system.h"

namespace quartalo::base {
namespace {

// One folder for one test, removed with the object. Copying is off because two owners would delete
// the same folder.
class Scratch {
public:
    Scratch() : m_path(test_support::make_scratch_folder("quartalo-win32")) {}
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;
    ~Scratch() {
        // Injected failures outlive the test that asked for them. They are cleared here because a
        // failed ASSERT leaves a test early, and the next test's moves would otherwise fail.
        win32::inject_move_failures(0, 0);
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ignored;
        // In the long form: a test makes folders deeper than 260 characters.
        std::filesystem::remove_all(L"\\\\?\\" + m_path.native(), ignored);
    }
    std::filesystem::path const& folder() const { return m_path; }
    std::string path(std::string_view name) const { return path_text(m_path / path_from_text(name)); }
    // Creates the file or empties an existing one. The stream is a temporary, closed at the end of
    // its statement, so the caller gets a path no handle still holds. Binary mode keeps the bytes
    // as given.
    std::string write(std::string_view name, std::string_view bytes) const {
        std::ofstream(path_from_text(path(name)), std::ios::binary) << bytes;
        return path(name);
    }
    // A file that cannot be opened reads as "", the same as an empty one, so callers compare
    // against text that is not empty.
    static std::string read(std::string const& path) {
        std::ifstream in(path_from_text(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Folders are listed as well as files. directory_iterator promises no order, so the names are
    // sorted before a test compares them with a fixed list.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto const& entry : std::filesystem::directory_iterator(m_path))
            out.push_back(path_text(entry.path().filename()));
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::filesystem::path m_path;
};

// A temporary beside `target` holding `bytes`, closed, ready to replace it.
std::string temporary_with(std::string const& target, std::string_view bytes) {
    std::string created;
    OsError error = 0;
    FileHandle out = create_temporary_beside(target, 0600, created, error);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function returning
    // a string does not allow.
    EXPECT_TRUE(out.is_open()) << error;
    auto const* data = reinterpret_cast<std::uint8_t const*>(bytes.data());
    EXPECT_EQ(write_all(out, {data, bytes.size()}).count, bytes.size());
    // Closed before the path is handed back, since replace_file works by name and a handle still
    // open here could block the move.
    EXPECT_EQ(close_file(out), 0);
    return created;
}

// The target's name has 213 characters. The temporary's has 22 whatever the target is called: 10
// for the prefix, 8 that vary and 4 for the ending. A name built by adding to the target's could
// pass the 255 characters a file name may have.
TEST(FileWin32, TemporariesHaveAShortFixedNameBesideTheTarget) {
    Scratch scratch;
    std::string const long_name(200, 'P');
    std::string const target = scratch.write(long_name + ".quartalopack", "old");
    std::string const created = temporary_with(target, "new");
    std::string const name = path_text(path_from_text(created).filename());
    EXPECT_EQ(path_from_text(created).parent_path(), scratch.folder());
    ASSERT_EQ(name.size(), std::string_view(".quartalo-12345678.tmp").size()) << name;
    EXPECT_TRUE(name.starts_with(".quartalo-") && name.ends_with(".tmp")) << name;
    // Hidden while it is a temporary. The attribute must not travel with the move, or the user's
    // file would vanish from view, hence the second check after replace_file.
    EXPECT_TRUE(test_support::is_hidden(created));
    EXPECT_EQ(replace_file(created, target), 0);
    EXPECT_EQ(Scratch::read(target), "new");
    EXPECT_FALSE(test_support::is_hidden(target));
}

TEST(FileWin32, AHeldTargetIsTriedAgainThenReported) {
    Scratch scratch;
    std::string const target = scratch.write("paie.quartalopack", "earlier pack");

    // Held for a moment (a virus scanner): the move goes through on a later try.
    std::string temporary = temporary_with(target, "new pack");
    // One failure fewer than there are attempts, so the last attempt is the one that succeeds.
    win32::inject_move_failures(win32::replace_attempts - 1, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(replace_file(temporary, target), 0);
    EXPECT_EQ(Scratch::read(target), "new pack");

    // Held for good: reported, the earlier file as it was, nothing written in its place.
    temporary = temporary_with(target, "newer pack");
    // As many failures as attempts, so none is left to succeed and the last error comes back.
    win32::inject_move_failures(win32::replace_attempts, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(replace_file(temporary, target), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Scratch::read(target), "new pack");
    // A failed replacement leaves the temporary in place with its bytes, which is why the same one
    // can be used again below.
    EXPECT_EQ(Scratch::read(temporary), "newer pack");

    // A failure no retry mends is reported at once.
    win32::inject_move_failures(win32::replace_attempts, ERROR_DISK_FULL);
    EXPECT_EQ(replace_file(temporary, target), ERROR_DISK_FULL);
    // A failure reported at once leaves injected ones unused. Without this reset they would hit
    // the next replacement, which has to succeed.
    win32::inject_move_failures(0, 0);
    EXPECT_EQ(replace_file(temporary, target), 0);
    EXPECT_EQ(Scratch::read(target), "newer pack");

    // Held open without sharing its deletion, by the system's own means.
    temporary = temporary_with(target, "last pack");
    // Sharing reads but not deletion is what blocks a replacement, while the target can still be
    // read.
    HANDLE const holder = ::CreateFileW(path_from_text(target).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without the holder the replacement would simply succeed, and the checks below would say
    // nothing about a held file.
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    OsError const held = replace_file(temporary, target);
    ::CloseHandle(holder);
    // The exact code is left to the system; what counts is that it belongs to the failures worth
    // another try.
    EXPECT_TRUE(win32::is_passing_failure(static_cast<DWORD>(held))) << held;
    EXPECT_EQ(Scratch::read(target), "newer pack");
}

// The descriptor every new file is created with. (Wine keeps no access
// lists of its own, so what a file ends up with is read on Windows only.)
TEST(FileWin32, NewFilesAreTheirOwnersAlone) {
    // Kept in a named object so that it outlives the attributes, descriptor and list pointers
    // taken from it below.
    win32::OwnerOnly owner_only;
    SECURITY_ATTRIBUTES* const attributes = owner_only.attributes();
    ASSERT_NE(attributes, nullptr);
    // A child process must not inherit the handle of a file being written.
    EXPECT_FALSE(attributes->bInheritHandle);
    auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(attributes->lpSecurityDescriptor);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the folder's entries would be handed down";
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    // Both are checked because a list that is present but null grants everyone full access, the
    // opposite of what is wanted.
    ASSERT_TRUE(present && dacl);
    ACL_SIZE_INFORMATION size{};
    ASSERT_TRUE(::GetAclInformation(dacl, &size, sizeof size, AclSizeInformation));
    // With exactly one entry, checking its type, its rights and its user settles who may open the
    // file.
    ASSERT_EQ(size.AceCount, 1u);
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, 0, &ace));
    auto const* allowed = static_cast<ACCESS_ALLOWED_ACE const*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(allowed->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));

    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    // The first call has no buffer and is expected to fail; it is made for the size it stores in
    // `needed`. The second fills the buffer, where TOKEN_USER is followed by the identifier its
    // Sid pointer leads to, so `user` must live until the comparison.
    DWORD needed = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    std::vector<unsigned char> user(needed);
    ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user.data(), needed, &needed));
    ::CloseHandle(token);
    // An access entry carries its identifier inline, beginning at SidStart, so the address of that
    // field is the identifier itself. The const_cast is there because EqualSid takes pointers that
    // are not const.
    EXPECT_TRUE(::EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid,
                           const_cast<DWORD*>(&allowed->SidStart)));
}

// Cloud, deduplicated and compressed files are reparse points too, yet they hold the user's own
// data. The tag decides, not the attribute: treating them all as links would refuse ordinary
// files.
TEST(FileWin32, OnlySymbolicLinksAndJunctionsAreLinks) {
    struct Case {
        DWORD tag;
        bool link;
    };
    for (Case const& c : {Case{IO_REPARSE_TAG_SYMLINK, true}, Case{IO_REPARSE_TAG_MOUNT_POINT, true},
                          Case{0x9000001Au, false} /* cloud files */, Case{0x80000013u, false} /* dedup */,
                          Case{0x80000017u, false} /* WOF */, Case{0u, false}}) {
        EXPECT_EQ(win32::is_true_link(c.tag), c.link) << std::hex << c.tag;
    }
}

TEST(FileWin32, ALinkIsNeverWrittenThrough) {
    Scratch scratch;
    std::string const target = scratch.write("cible.txt", "kept");
    std::string const link = scratch.path("lien.txt");
    if (!::CreateSymbolicLinkW(path_from_text(link).c_str(), path_from_text(target).c_str(), 0))
        GTEST_SKIP() << "this system does not let this user make symbolic links";
    // Success from the call above is not enough. The link must show up as a reparse point, or the
    // checks below would test something else.
    DWORD const attributes = ::GetFileAttributesW(path_from_text(link).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "this system made no symbolic link as a reparse point (Wine)";
    OsError error = 0;
    EXPECT_TRUE(path_status(link, error).is_link);
    // The target itself stays an ordinary file: being pointed at does not make it a link.
    EXPECT_FALSE(path_status(target, error).is_link);
    // Written in place, a link is never followed.
    FileHandle const opened = open_for_writing(link, 0600, error);
    EXPECT_FALSE(opened.is_open());
    EXPECT_NE(error, 0);
    EXPECT_EQ(Scratch::read(target), "kept");
}

// A colon after the file name opens another stream of the same file, and Windows drops dots and
// spaces at the end of a name, so "pack." reaches "pack". The colon of a drive, as in "C:", is no
// stream and passes.
TEST(FileWin32, NamesWindowsWouldReadAsAnotherFileAreRefused) {
    struct Case {
        std::wstring_view path;
        bool refused;
    };
    for (Case const& c :
         {Case{L"C:\\Paie\\D24E0000000001.TXT", false}, Case{L"C:\\Paie\\pack.quartalopack", false},
          Case{L"C:\\Paie\\pack.quartalopack:secret", true},
          Case{L"C:\\Paie\\pack.quartalopack::$DATA", true}, Case{L"C:\\Paie\\pack.", true},
          Case{L"C:\\Paie\\pack ", true}, Case{L"C:/Paie/pack. ", true}, Case{L"C:", false},
          Case{L"relative.txt", false}}) {
        // The path is narrowed one character at a time for the message, which works because these
        // paths are plain ASCII.
        EXPECT_EQ(win32::names_another_file(c.path), c.refused) << std::string(c.path.begin(), c.path.end());
    }
    Scratch scratch;
    std::string const pack = scratch.write("pack.quartalopack", "pack");
    // Each alias would reach the existing pack if Windows were left to interpret it, so all three
    // ways of writing must refuse it.
    for (std::string const& alias : {pack + ":hidden", pack + ".", pack + " "}) {
        OsError error = 0;
        EXPECT_FALSE(create_new_for_writing(alias, 0600, error).is_open()) << alias;
        EXPECT_EQ(error, ERROR_INVALID_NAME) << alias;
        EXPECT_FALSE(open_for_writing(alias, 0600, error).is_open()) << alias;
        // The temporary is a good one, made beside the real pack, so the invalid name reported can
        // only be the alias.
        EXPECT_EQ(replace_file(temporary_with(pack, "x"), alias), ERROR_INVALID_NAME) << alias;
    }
    EXPECT_EQ(Scratch::read(pack), "pack");
}

TEST(FileWin32, LongPathsTakeTheSystemsLongForm) {
    // 3 + 300 + 18 = 321 characters, past the 260 of an ordinary path. A single component of 300
    // is longer than a file name may be, so these cases compare text and no such file exists.
    std::wstring const deep = L"C:\\" + std::wstring(300, L'd') + L"\\pack.quartalopack";
    EXPECT_EQ(win32::long_path_form(L"C:\\Paie\\pack.quartalopack"), L"C:\\Paie\\pack.quartalopack");
    EXPECT_EQ(win32::long_path_form(deep), L"\\\\?\\" + deep);
    // Windows takes a path with the long prefix literally, so the tidying must come first: slashes
    // turned round, "." dropped, and "x" cancelled by the ".." after it.
    EXPECT_EQ(win32::long_path_form(L"C:/" + std::wstring(300, L'd') + L"/./x/../pack"),
              L"\\\\?\\C:\\" + std::wstring(300, L'd') + L"\\pack");
    // For a network path the two leading backslashes give way to the prefix and "UNC\", rather
    // than being kept behind it.
    EXPECT_EQ(win32::long_path_form(L"\\\\serveur\\paie\\" + std::wstring(300, L'd')),
              L"\\\\?\\UNC\\serveur\\paie\\" + std::wstring(300, L'd'));
    // A path already in the long form comes back as it was, so converting twice does no harm.
    EXPECT_EQ(win32::long_path_form(L"\\\\?\\" + deep), L"\\\\?\\" + deep);
    // The prefix works with full paths only, so a relative one is left alone however long it is.
    EXPECT_EQ(win32::long_path_form(std::wstring(300, L'r')), std::wstring(300, L'r'));

    // A save deep in a folder tree, past 260 characters.
    Scratch scratch;
    std::filesystem::path folder = scratch.folder();
    // Six names of 60 letters, "aaa…" to "fff…", add 366 characters with their separators. Each
    // name stays under the limit for one component, so only the whole path is too long.
    for (int i = 0; i < 6; ++i) folder /= std::wstring(60, static_cast<wchar_t>(L'a' + i));
    std::error_code made;
    std::filesystem::create_directories(L"\\\\?\\" + folder.native(), made);
    ASSERT_FALSE(made) << made.message();
    std::string const target = path_text(folder / L"pack.quartalopack");
    ASSERT_GT(target.size(), 300u);
    // The target is passed without the long prefix: the functions under test have to add it
    // themselves.
    std::string const created = temporary_with(target, "deep");
    EXPECT_EQ(replace_file(created, target), 0);
    OsError error = 0;
    EXPECT_EQ(path_status(target, error).kind, FileKind::regular);
    FileHandle const again = open_for_reading(target, error);
    EXPECT_TRUE(again.is_open()) << error;
}

TEST(FileWin32, StaleTemporariesOfThisProgramAreRemoved) {
    Scratch scratch;
    std::string const target = scratch.write("paie.quartalopack", "pack");
    // Sets the last write time back by `hours`, leaving the other times alone.
    // FILE_FLAG_BACKUP_SEMANTICS is needed because CreateFileW opens a folder only with it, and
    // one of the entries aged below is a folder.
    auto const age = [](std::string const& path, int hours) {
        HANDLE const file =
            ::CreateFileW(path_from_text(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        FILETIME now{};
        ::GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER at{{now.dwLowDateTime, now.dwHighDateTime}};
        // File times count steps of 100 nanoseconds, 10,000,000 to the second, so 30 hours are
        // 1,080,000,000,000 steps. The cast comes first because that product does not fit in 32
        // bits.
        at.QuadPart -= static_cast<ULONGLONG>(hours) * 3600 * 10'000'000;
        FILETIME const then{at.LowPart, at.HighPart};
        EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &then));
        ::CloseHandle(file);
    };
    // All five are 30 hours old, past the 24 allowed, so the name alone decides. The first two go:
    // the short form, and the form that carries this target's name. The others stay: "abc" is too
    // short, "QQ12CD34" has capitals, and the last belongs to another target.
    for (char const* name : {".quartalo-ab12cd34.tmp", ".paie.quartalopack.zz99yy88.tmp", ".quartalo-abc.tmp",
                             ".quartalo-QQ12CD34.tmp", ".autre.quartalopack.ab12cd34.tmp"})
        age(scratch.write(name, "left by a crash"), 30);
    // The name fits the pattern, so its age alone protects it; another running copy may still be
    // writing such a file.
    scratch.write(".quartalo-recent00.tmp", "a save going on");
    // Old enough and rightly named, but a folder, so it must stay.
    std::filesystem::create_directory(scratch.folder() / L".quartalo-folder00.tmp");
    age(scratch.path(".quartalo-folder00.tmp"), 30);

    remove_stale_temporaries(target, 24 * 3600);
    // The order is by character code: "Q" comes before "a", and the leading dots before "p".
    EXPECT_EQ(scratch.names(),
              (std::vector<std::string>{".autre.quartalopack.ab12cd34.tmp", ".quartalo-QQ12CD34.tmp",
                                        ".quartalo-abc.tmp", ".quartalo-folder00.tmp",
                                        ".quartalo-recent00.tmp", "paie.quartalopack"}));
}

TEST(FileWin32, FreeSpaceAndFoldersThatRefuseNewFiles) {
    Scratch scratch;
    std::uint64_t bytes = 0;
    EXPECT_EQ(free_space(path_text(scratch.folder()), bytes), 0);
    EXPECT_GT(bytes, 0u);
    // A missing folder gives an error rather than zero bytes, which would read as a full disk.
    EXPECT_NE(free_space(path_text(scratch.folder() / L"missing"), bytes), 0);
    for (DWORD error : {ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT})
        EXPECT_TRUE(refuses_new_files(error)) << error;
    // These speak of the disk, the name, a held file or a missing path, not of a folder that turns
    // new files away.
    for (DWORD error :
         {ERROR_DISK_FULL, ERROR_FILENAME_EXCED_RANGE, ERROR_SHARING_VIOLATION, ERROR_PATH_NOT_FOUND})
        EXPECT_FALSE(refuses_new_files(error)) << error;
    OsError error = 0;
    EXPECT_EQ(final_path(path_text(scratch.folder() / L"missing.txt"), error), "");
    // The folder exists and only its last part is missing, so the error is about the file and not
    // the path.
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace quartalo::base
