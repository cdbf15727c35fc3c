#pragma once

// The languages the native dialogs speak: the page's own, French or Arabic,
// and the words the program itself puts in them (titles, buttons, the
// question before a save replaces a companion). The toolkit's own texts
// inside a dialog come from its catalogues (message_language_gtk.h on Linux).

#include <optional>
#include <string>
#include <string_view>

namespace quartalo::shell {

/// The interface language a dialog is shown in.
enum class DialogLanguage { french, arabic };

/// The language of a page's code, "fr" or "ar" exactly; nothing for any other text.
std::optional<DialogLanguage> dialog_language_of(std::string_view code);

/// What a dialog is set up with in one language.
struct DialogWords {
    std::string_view code;        ///< The language's code, as the toolkit's catalogues name it.
    bool right_to_left = false;   ///< Whether the dialog's widgets are laid out right to left.
    std::string_view open_title;  ///< An open dialog's title when the page gives none.
    std::string_view save_title;  ///< A save dialog's title when the page gives none.
    std::string_view choose;      ///< The accept button of a folder picker.
    std::string_view open;        ///< The accept button of a file picker.
    std::string_view save;        ///< The accept button of a save dialog.
    std::string_view cancel;
    std::string_view file_name;  ///< The label of a save dialog's name box, where the toolkit lets it be set.
    std::string_view replace_title;  ///< The title of the question before companions are replaced.
    std::string_view replace;        ///< Its button that agrees.
};

/// The words of `language`.
DialogWords const& dialog_words(DialogLanguage language);

/// A GTK button label: its text with the mnemonic mark before its first letter.
std::string gtk_button_label(std::string_view text);

}  // namespace quartalo::shell
