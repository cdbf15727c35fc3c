#pragma once

// Lets the toolkit's own texts (GTK's buttons, places and column heads, read
// through gettext) follow the page's language while one of its dialogs is
// open, whatever the locale the program was started in.
//
// glibc's gettext takes the LANGUAGE variable, a list of languages tried
// before the locale's, at each look-up, but only when the messages locale is
// not "C" (LANG unset, C or POSIX): there it answers untranslated. C.UTF-8,
// built into glibc, is the same untranslated locale and honours LANGUAGE. A
// look-up is kept once found until the catalogues are declared changed
// (setlocale, textdomain, bindtextdomain), so each change of LANGUAGE is
// followed by such a declaration. Main thread only.

#include <string>
#include <string_view>

namespace quartalo::shell {

/// Sets the locale from the environment (in place of GTK, which must then be
/// told not to), moves the messages alone from "C" to "C.UTF-8", and gives
/// LANGUAGE its place in the environment. To be called once, before any
/// thread starts: adding a variable may move the environment, which another
/// thread reading it would not survive, whereas overwriting one later only
/// swaps a pointer that glibc never frees.
void prepare_message_language();

/// While one lives, gettext answers in `code` first, then as it did; when the
/// last one ends, the user's own LANGUAGE is back.
class MessageLanguage {
public:
    explicit MessageLanguage(std::string_view code);
    ~MessageLanguage();
    MessageLanguage(MessageLanguage const&) = delete;
    MessageLanguage& operator=(MessageLanguage const&) = delete;
    MessageLanguage(MessageLanguage&&) = delete;
    MessageLanguage& operator=(MessageLanguage&&) = delete;
};

}  // namespace quartalo::shell
