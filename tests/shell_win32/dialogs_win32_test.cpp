// The page's dialog options turned into the Windows file dialogs' settings.

#include "shell/dialogs_win32.h"

#include <gtest/gtest.h>

#include "base/path_text.h"
#include "test_system.h"

namespace quartalo::shell::win32 {
namespace {

// Covers the folder picker and then the file picker, both built by native_open_dialog from the
// same options object with a few fields changed in between.
TEST(NativeDialogs, TheFolderPickerPicksFoldersOnTheFileSystem) {
    OpenDialogOptions options;
    options.directory = true;
    options.title = "Choisir le dossier de PCPAIE";
    NativeFileDialog const dialog = native_open_dialog(options);
    EXPECT_FALSE(dialog.save);
    // Masking with the three flags and comparing with the same three requires all of them; a plain
    // test against zero would pass with just one set.
    EXPECT_EQ(dialog.options & (FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST),
              static_cast<FILEOPENDIALOGOPTIONS>(FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST));
    EXPECT_EQ(dialog.options & FOS_ALLOWMULTISELECT, 0u);
    EXPECT_EQ(dialog.title, L"Choisir le dossier de PCPAIE");
    EXPECT_TRUE(dialog.filters.empty());

    // The object still holds the values set above, so directory has to be switched off for the
    // file case. Clearing the title exercises the fallback "Ouvrir".
    options.directory = false;
    options.multiple = true;
    options.title.clear();
    NativeFileDialog const files = native_open_dialog(options);
    EXPECT_EQ(files.options & FOS_PICKFOLDERS, 0u);
    EXPECT_NE(files.options & FOS_ALLOWMULTISELECT, 0u);
    EXPECT_EQ(files.title, L"Ouvrir");
}

TEST(NativeDialogs, TheSaveDialogPromptsBeforeReplacingAndProposesTheName) {
    SaveDialogOptions options;
    options.title = "\u062D\u0641\u0638";  // Arabic: the page's own language reaches the dialog
    // Forward slashes come out as backslashes, and the split falls after the last separator: the
    // folder keeps its trailing backslash and the rest becomes the proposed name.
    options.default_path = "C:/Nowhere/Clients/2024/D24E0000000001.TXT";
    // The first extension of the first filter, TXT, becomes the default extension, and the order
    // inside a filter is kept in its pattern list.
    options.filters = {{"Déclaration DAS", {"TXT", "txt"}}, {"Paquet", {"quartalopack"}}};
    NativeFileDialog const dialog = native_save_dialog(options);
    EXPECT_TRUE(dialog.save);
    EXPECT_NE(dialog.options & FOS_OVERWRITEPROMPT, 0u);
    EXPECT_NE(dialog.options & FOS_FORCEFILESYSTEM, 0u);
    EXPECT_NE(dialog.options & FOS_NOREADONLYRETURN, 0u);
    EXPECT_EQ(dialog.options & FOS_PICKFOLDERS, 0u);
    EXPECT_EQ(dialog.title, L"\u062D\u0641\u0638");
    EXPECT_EQ(dialog.folder, L"C:\\Nowhere\\Clients\\2024\\");
    EXPECT_EQ(dialog.file_name, L"D24E0000000001.TXT");
    EXPECT_EQ(dialog.default_extension, L"TXT");
    // An ASSERT, because the lines below index both elements and must not run on a shorter list.
    ASSERT_EQ(dialog.filters.size(), 2u);
    EXPECT_EQ(dialog.filters[0].name, L"Déclaration DAS");
    EXPECT_EQ(dialog.filters[0].patterns, L"*.TXT;*.txt");
    EXPECT_EQ(dialog.filters[1].patterns, L"*.quartalopack");
}

TEST(NativeDialogs, ExtensionsThatWouldWidenTheListAreLeftOut) {
    SaveDialogOptions options;
    // In a pattern list "*" matches everything and ";" starts another pattern, so "txt;*.exe"
    // would also show programs. "Tout" loses all four extensions and is dropped whole, while
    // "Paquet" loses "exe*" and stays with one.
    options.filters = {{"Tout", {"*", "txt;*.exe", "a b", "..\\x"}}, {"Paquet", {"exe*", "quartalopack"}}};
    NativeFileDialog const dialog = native_save_dialog(options);
    ASSERT_EQ(dialog.filters.size(), 1u);
    EXPECT_EQ(dialog.filters[0].name, L"Paquet");
    EXPECT_EQ(dialog.filters[0].patterns, L"*.quartalopack");
    // The default extension comes from what survives the filtering, not from the first extension
    // as given.
    EXPECT_EQ(dialog.default_extension, L"quartalopack");
}

// The folder is really created, because a default path naming an existing folder is taken whole as
// the start folder, with no file name split off.
TEST(NativeDialogs, StartFolderFromTheDefaultPath) {
    std::filesystem::path const folder = test_support::make_scratch_folder("quartalo-dialog");
    std::string const text = base::path_text(folder);
    SaveDialogOptions save;
    save.default_path = text;
    NativeFileDialog const in_folder = native_save_dialog(save);
    EXPECT_EQ(in_folder.folder, folder.native());
    EXPECT_EQ(in_folder.file_name, L"");

    // A name without a folder part only fills the name box and leaves the start folder unset.
    save.default_path = "paquet-2024.quartalopack";
    NativeFileDialog const bare = native_save_dialog(save);
    EXPECT_EQ(bare.folder, L"");
    EXPECT_EQ(bare.file_name, L"paquet-2024.quartalopack");

    OpenDialogOptions open;
    // A relative path gives no start folder.
    open.default_path = "relative\\folder";
    EXPECT_EQ(native_open_dialog(open).folder, L"");
    std::filesystem::remove_all(folder);
}

// A companion that exists already is replaced only on the user's word: the
// box names it in both languages and Enter means "cancel".
TEST(NativeDialogs, TheReplaceQuestionNamesTheFilesAndDefaultsToCancel) {
    ReplaceQuestion const question = replace_question({"C:\\Clients\\2024\\D24S0000000001.TXT"});
    // The style combines several settings in one number, so each group is isolated with its mask
    // before it is compared.
    EXPECT_EQ(question.style & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
    EXPECT_EQ(question.style & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
    EXPECT_NE(question.text.find(L"Le fichier D24S0000000001.TXT existe d\u00E9j\u00E0"), std::wstring::npos);
    // U+2066 and U+2069 isolate the Latin file name as left-to-right text, so the surrounding
    // Arabic cannot reorder its parts.
    EXPECT_NE(question.text.find(L"\u0627\u0644\u0645\u0644\u0641 \u2066D24S0000000001.TXT\u2069"),
              std::wstring::npos);
    // Only the file name is shown: the folder "Clients" from the path must not appear in the text.
    EXPECT_EQ(question.text.find(L"Clients"), std::wstring::npos);
    EXPECT_NE(question.title.find(L"Remplacer"), std::wstring::npos);
}

}  // namespace
}  // namespace quartalo::shell::win32
