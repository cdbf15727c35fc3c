/*
 * Holds the fixed French and Arabic dialog words and ties a page's language code to them. A code
 * first becomes a DialogLanguage, which then selects one of two constant tables, so a returned
 * reference stays valid for the whole run.
 */
#include "shell/dialog_language.h"

namespace quartalo::shell {
namespace {

constexpr DialogWords french{
    .code = "fr",
    .right_to_left = false,
    .open_title = "Ouvrir",
    .save_title = "Enregistrer",
    .choose = "Choisir",
    .open = "Ouvrir",
    .save = "Enregistrer",
    .cancel = "Annuler",
    .file_name = "Nom du fichier :",
    .replace_title = "Remplacer ?",
    .replace = "Remplacer",
};

constexpr DialogWords arabic{
    .code = "ar",
    .right_to_left = true,
    .open_title = "فتح",
    .save_title = "حفظ",
    .choose = "اختيار",
    .open = "فتح",
    .save = "حفظ",
    .cancel = "إلغاء",
    .file_name = "اسم الملف:",
    .replace_title = "استبدال؟",
    .replace = "استبدال",
};

}  // namespace

std::optional<DialogLanguage> dialog_language_of(std::string_view code) {
    if (code == french.code) return DialogLanguage::french;
    if (code == arabic.code) return DialogLanguage::arabic;
    return std::nullopt;
}

DialogWords const& dialog_words(DialogLanguage language) {
    // French answers for every value other than arabic, so a further language needs its own branch
    // here as well as in dialog_language_of.
    return language == DialogLanguage::arabic ? arabic : french;
}

std::string gtk_button_label(std::string_view text) {
    return "_" + std::string(text);
}

}  // namespace quartalo::shell
