// The page's dialog options turned into the Windows file dialogs' settings.

#include "shell/dialogs_win32.h"

#include <gtest/gtest.h>

#include "base/path_text.h"
#include "test_system.h"

namespace quartalo::shell::win32 {
namespace {

TEST(NativeDialogs, TheFolderPickerPicksFoldersOnTheFileSystem) {
    OpenDialogOptions options;
    options.directory = true;
    options.title = "Choisir le dossier de PCPAIE";
    NativeFileDialog const dialog = native_open_dialog(options);
    EXPECT_FALSE(dialog.save);
    // Masking and then comparing with the same three flags requires all of them; testing for
    // non-zero would pass with just one.
    EXPECT_EQ(dialog.options & (FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST),
              static_cast<FILEOPENDIALOGOPTIONS>(FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST));
    EXPECT_EQ(dialog.options & FOS_ALLOWMULTISELECT, 0u);
    EXPECT_EQ(dialog.title, L"Choisir le dossier de PCPAIE");
    EXPECT_TRUE(dialog.filters.empty());

    // The same options are reused, so the folder flag and the title are reset. With the title
    // empty, the dialog falls back to the French word "Ouvrir".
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
    // The path is split at its last separator: the folder comes out with backslashes and keeps the
    // closing one, and the rest becomes the proposed name.
    options.default_path = "C:/Nowhere/Clients/2024/D24E0000000001.TXT";
    // Each extension becomes "*." plus its text, joined by semicolons within one filter. Both
    // spellings TXT and txt are kept, and the first extension of the first filter becomes the
    // default one.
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
    ASSERT_EQ(dialog.filters.size(), 2u);
    EXPECT_EQ(dialog.filters[0].name, L"Déclaration DAS");
    EXPECT_EQ(dialog.filters[0].patterns, L"*.TXT;*.txt");
    EXPECT_EQ(dialog.filters[1].patterns, L"*.quartalopack");
}

TEST(NativeDialogs, ExtensionsThatWouldWidenTheListAreLeftOut) {
    SaveDialogOptions options;
    // "*" would list everything and "txt;*.exe" would slip in a second pattern. No extension of
    // the first filter survives, so the whole filter goes; the second keeps one of its two.
    options.filters = {{"Tout", {"*", "txt;*.exe", "a b", "..\\x"}}, {"Paquet", {"exe*", "quartalopack"}}};
    NativeFileDialog const dialog = native_save_dialog(options);
    ASSERT_EQ(dialog.filters.size(), 1u);
    EXPECT_EQ(dialog.filters[0].name, L"Paquet");
    EXPECT_EQ(dialog.filters[0].patterns, L"*.quartalopack");
    // The default comes from what is left after the sorting out, not from "exe*", which was listed
    // first.
    EXPECT_EQ(dialog.default_extension, L"quartalopack");
}

TEST(NativeDialogs, StartFolderFromTheDefaultPath) {
    std::filesystem::path const folder = test_support::make_scratch_folder("quartalo-dialog");
    std::string const text = base::path_text(folder);
    // A default path that names an existing folder is used whole as the start folder, with no
    // proposed name.
    SaveDialogOptions save;
    save.default_path = text;
    NativeFileDialog const in_folder = native_save_dialog(save);
    EXPECT_EQ(in_folder.folder, folder.native());
    EXPECT_EQ(in_folder.file_name, L"");

    // A bare file name gives the opposite: a proposed name and no start folder.
    save.default_path = "paquet-2024.quartalopack";
    NativeFileDialog const bare = native_save_dialog(save);
    EXPECT_EQ(bare.folder, L"");
    EXPECT_EQ(bare.file_name, L"paquet-2024.quartalopack");

    OpenDialogOptions open;
    // A relative path sets no start folder.
    open.default_path = "relative\\folder";
    EXPECT_EQ(native_open_dialog(open).folder, L"");
    std::filesystem::remove_all(folder);
}

// A companion that exists already is replaced only on the user's word: the
// box names it in the dialog's language and Enter means "cancel".
TEST(NativeDialogs, TheReplaceQuestionNamesTheFilesAndDefaultsToCancel) {
    struct Case {
        DialogLanguage language;
        wchar_t const* text;
        wchar_t const* title;
        bool rtl;
    };
    Case const cases[] = {
        {DialogLanguage::french, L"Le fichier D24S0000000001.TXT existe d\u00E9j\u00E0", L"Remplacer ?",
         false},
        {DialogLanguage::arabic, L"\u0627\u0644\u0645\u0644\u0641 \u2066D24S0000000001.TXT\u2069",
         L"\u0627\u0633\u062A\u0628\u062F\u0627\u0644\u061F", true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.rtl ? "ar" : "fr");
        ReplaceQuestion const question =
            replace_question({"C:\\Clients\\2024\\D24S0000000001.TXT"}, c.language);
        // The style packs several settings into one number, so each mask picks out its own group
        // before the comparison.
        EXPECT_EQ(question.style & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
        // In an OK/Cancel box the second button is Cancel, so this flag is what makes Enter keep
        // the existing file.
        EXPECT_EQ(question.style & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
        // Arabic needs both flags: this one sets the reading order, the next aligns the text to
        // the right. French must have neither.
        EXPECT_EQ((question.style & MB_RTLREADING) != 0, c.rtl);
        EXPECT_EQ((question.style & MB_RIGHT) != 0, c.rtl);
        EXPECT_NE(question.text.find(c.text), std::wstring::npos);
        // The folder "Clients" must not appear: the question gives the file name alone, not its
        // path.
        EXPECT_EQ(question.text.find(L"Clients"), std::wstring::npos);
        EXPECT_EQ(question.title, c.title);
    }
}

// The buttons and labels the program sets follow the page's language; the
// titles are the page's own.
TEST(NativeDialogs, TheProgramsOwnWordsFollowThePagesLanguage) {
    OpenDialogOptions folder;
    folder.directory = true;
    OpenDialogOptions files;
    SaveDialogOptions save;
    // The same function labels its button by what is picked: "Choisir" for a folder, "Ouvrir" for
    // files.
    EXPECT_EQ(native_open_dialog(folder).ok_label, L"Choisir");
    EXPECT_EQ(native_open_dialog(files).ok_label, L"Ouvrir");
    EXPECT_EQ(native_save_dialog(save).ok_label, L"Enregistrer");
    EXPECT_EQ(native_save_dialog(save).file_name_label, L"Nom du fichier :");
    // With no title from the page, the save dialog takes the language's own word, which is also
    // its button label.
    EXPECT_EQ(native_save_dialog(save).title, L"Enregistrer");
    // The three options start out in French, as the checks above show; this one line switches them
    // all to Arabic.
    folder.language = files.language = save.language = DialogLanguage::arabic;
    EXPECT_EQ(native_open_dialog(folder).ok_label, L"\u0627\u062E\u062A\u064A\u0627\u0631");
    EXPECT_EQ(native_open_dialog(files).ok_label, L"\u0641\u062A\u062D");
    EXPECT_EQ(native_open_dialog(files).title, L"\u0641\u062A\u062D");
    EXPECT_EQ(native_save_dialog(save).ok_label, L"\u062D\u0641\u0638");
    EXPECT_EQ(native_save_dialog(save).file_name_label,
              L"\u0627\u0633\u0645 \u0627\u0644\u0645\u0644\u0641:");
    save.title = "Choisir";
    // The title stays French while the language is Arabic: only an empty title is filled in from
    // the language's words.
    EXPECT_EQ(native_save_dialog(save).title, L"Choisir") << "a title the page gives stays as given";
}

}  // namespace
}  // namespace quartalo::shell::win32
