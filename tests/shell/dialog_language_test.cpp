// The language the page gives its native dialogs: how the options name it,
// the words each language gives a dialog, and (on Linux) the toolkit's own
// catalogue following it at run time.
#include "shell/dialog_language.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/dialogs.h"

#ifndef _WIN32
#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include "shell/message_language_posix.h"
#endif

using namespace quartalo::shell;

// Each options text goes through both the open and the save decoder, so the two must agree on what
// they accept and on the error they give. A missing or null `language` yields French; any other
// value must be exactly "fr" or "ar". So "AR", " ar" and "" are refused, not folded, trimmed or
// replaced by the default.
TEST(DialogLanguage, OnlyThePagesCodesAreReadAndNoneMeansFrench) {
    struct Case {
        char const* name;
        char const* options;
        bool accepted;
        // Filler in the refused rows: it is compared only when `accepted` is true.
        DialogLanguage language;
    };
    Case const cases[] = {
        {"no language: an older page", R"({"options":{"directory":true}})", true, DialogLanguage::french},
        {"null", R"({"options":{"language":null}})", true, DialogLanguage::french},
        {"French", R"({"options":{"language":"fr"}})", true, DialogLanguage::french},
        {"Arabic", R"({"options":{"language":"ar"}})", true, DialogLanguage::arabic},
        {"upper case", R"({"options":{"language":"AR"}})", false, DialogLanguage::french},
        {"a region", R"({"options":{"language":"ar-DZ"}})", false, DialogLanguage::french},
        {"a language the page does not speak", R"({"options":{"language":"en"}})", false,
         DialogLanguage::french},
        {"empty", R"({"options":{"language":""}})", false, DialogLanguage::french},
        {"padded", R"({"options":{"language":" ar"}})", false, DialogLanguage::french},
        {"not a text", R"({"options":{"language":1}})", false, DialogLanguage::french},
        {"a list", R"({"options":{"language":["ar"]}})", false, DialogLanguage::french},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const open = decode_open_options(c.options);
        auto const save = decode_save_options(c.options);
        // ASSERT, not EXPECT: the branches below read the value or the error, and a result holds
        // only one of them.
        ASSERT_EQ(open.has_value(), c.accepted);
        ASSERT_EQ(save.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(open->language, c.language);
            EXPECT_EQ(save->language, c.language);
        } else {
            EXPECT_EQ(open.error(), "dialog options: `language` must be \"fr\" or \"ar\"");
            EXPECT_EQ(save.error(), open.error());
        }
    }
}

// Here `language` sits at the top of the object, not inside `options`, and it has no default: "{}"
// is an error, where the dialog options would fall back to French.
TEST(DialogLanguage, TheLanguageCallNamesOneOfThePagesLanguages) {
    EXPECT_EQ(decode_language_call(R"({"language":"ar"})").value(), DialogLanguage::arabic);
    EXPECT_EQ(decode_language_call(R"({"language":"fr"})").value(), DialogLanguage::french);
    EXPECT_EQ(decode_language_call("{}").error(), "dialog language: `language` is missing");
    EXPECT_EQ(decode_language_call(R"({"language":"de"})").error(),
              "dialog language: `language` must be \"fr\" or \"ar\"");
    // A list is refused as a whole even though it holds a valid code.
    EXPECT_FALSE(decode_language_call(R"(["ar"])"));
}

TEST(DialogLanguage, EachLanguageGivesItsWordsAndDirection) {
    struct Case {
        DialogLanguage language;
        char const* code;
        bool rtl;
        char const* open_title;
        char const* save_title;
        char const* choose;
        char const* open;
        char const* save;
        char const* cancel;
        char const* replace;
    };
    Case const cases[] = {
        {DialogLanguage::french, "fr", false, "Ouvrir", "Enregistrer", "Choisir", "Ouvrir", "Enregistrer",
         "Annuler", "Remplacer"},
        {DialogLanguage::arabic, "ar", true, "فتح", "حفظ", "اختيار", "فتح", "حفظ", "إلغاء", "استبدال"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.code);
        DialogWords const& words = dialog_words(c.language);
        EXPECT_EQ(words.code, c.code);
        // Round trip: the code that dialog_words gives must lead dialog_language_of back to the
        // same language, which keeps the two mappings in step.
        EXPECT_EQ(dialog_language_of(words.code), c.language) << "the code reads back as its language";
        EXPECT_EQ(words.right_to_left, c.rtl);
        EXPECT_EQ(words.open_title, c.open_title);
        EXPECT_EQ(words.save_title, c.save_title);
        EXPECT_EQ(words.choose, c.choose);
        EXPECT_EQ(words.open, c.open);
        EXPECT_EQ(words.save, c.save);
        EXPECT_EQ(words.cancel, c.cancel);
        EXPECT_EQ(words.replace, c.replace);
    }
    // In a GTK label an underscore marks the character after it as the keyboard mnemonic, so the
    // first letter of the word becomes the access key.
    EXPECT_EQ(gtk_button_label("إلغاء"), "_إلغاء");
}

// The whole sentence is compared, so a word from the other language would fail. The question shows
// the bare name D24S0000000001.TXT, without the folder /d.
TEST(DialogLanguage, TheReplaceQuestionIsAskedInTheDialogsLanguageOnly) {
    std::vector<std::string> const existing{"/d/D24S0000000001.TXT"};
    std::string const french = replace_companions_question(existing, DialogLanguage::french);
    // The expected name stands between U+2066, which opens a left-to-right isolate, and U+2069,
    // which closes it.
    std::string const arabic = replace_companions_question(existing, DialogLanguage::arabic);
    EXPECT_EQ(
        french,
        "Le fichier D24S0000000001.TXT existe déjà à côté du fichier choisi. L'enregistrer remplacera son "
        "contenu.");
    // The name stays left to right, isolated inside the Arabic sentence.
    EXPECT_EQ(
        arabic,
        "الملف \u2066D24S0000000001.TXT\u2069 موجود بجانب الملف المختار. سيؤدي الحفظ إلى استبدال محتواه.");
}

#ifndef _WIN32
namespace {

// GTK's own catalogue, as the dialogs read it.
std::string gtk_text(char const* id) {
    // dgettext returns the id itself when it finds no translation, so an untranslated text shows
    // up below as its own id.
    return dgettext("gtk30", id);
}

// Looks only under /usr/share/locale; a catalogue kept elsewhere counts as not installed and the
// test is skipped.
bool catalogue_installed(char const* code) {
    std::string const path = std::string("/usr/share/locale/") + code + "/LC_MESSAGES/gtk30.mo";
    return access(path.c_str(), R_OK) == 0;
}

}  // namespace

// Started in the "C" locale, where gettext ignores LANGUAGE: GTK's texts
// still follow each dialog's language, and come back as they were after it.
TEST(MessageLanguage, GtksCatalogueFollowsTheDialogAndComesBack) {
    if (!catalogue_installed("ar") || !catalogue_installed("fr"))
        GTEST_SKIP() << "GTK's French and Arabic catalogues are not installed";
    // The environment is fixed before prepare_message_language runs, so the runner's own language
    // settings cannot change the first reading below.
    setenv("LC_ALL", "C", 1);
    unsetenv("LANGUAGE");
    prepare_message_language();
    bind_textdomain_codeset("gtk30", "UTF-8");
    // GTK reads its default direction from this one text of its catalogue.
    std::string const before = gtk_text("default:LTR");
    EXPECT_EQ(before, "default:LTR");
    {
        // The language lasts as long as this object, so the braces are part of the test: closing
        // them ends the dialog.
        MessageLanguage const arabic("ar");
        EXPECT_EQ(gtk_text("default:LTR"), "default:RTL");
        // Any text other than the id will do, so the check does not depend on GTK's Arabic
        // wording.
        EXPECT_NE(gtk_text("_Cancel"), "_Cancel");
        {
            // A second dialog while the first is open: the latest language speaks.
            MessageLanguage const french("fr");
            EXPECT_EQ(gtk_text("_Cancel"), "A_nnuler");
        }
        // Ending the inner object does not bring Arabic back, or this would read "default:RTL".
        // The user's language returns only when the last object ends.
        EXPECT_EQ(gtk_text("default:LTR"), "default:LTR") << "still a dialog open: not yet the user's own";
    }
    EXPECT_EQ(gtk_text("_Cancel"), "_Cancel") << "the user's own language, untranslated in C";
    char const* language = std::getenv("LANGUAGE");
    // LANGUAGE was unset at the start and ends up set to an empty string. The ASSERT keeps a null
    // pointer from the comparison below.
    ASSERT_NE(language, nullptr) << "kept in the environment, empty";
    EXPECT_STREQ(language, "");
    // A null second argument only queries the locale. It is C.UTF-8 and not the plain "C" asked
    // for by LC_ALL, because gettext ignores LANGUAGE in "C".
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "C.UTF-8");
    unsetenv("LC_ALL");
}
#endif
