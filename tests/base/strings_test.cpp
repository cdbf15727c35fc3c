// The shared text tools: letter case, UTF-8 sequences, JSON string literals.

#include "base/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quartalo::base {
namespace {

using namespace std::string_view_literals;

// Checked while compiling: a wrong answer stops the build before any test runs.
static_assert(equal_ignoring_ascii_case("Pers0.Dta", "PERS0.DTA"));
// The lengths must match; a space at the end is not ignored.
static_assert(!equal_ignoring_ascii_case("NOM", "NOM "));
static_assert(!equal_ignoring_ascii_case("\xC3\xA9", "\xC3\x89"));  // é and É: only ASCII letters fold
// The two codes differ only by 0x20, as a capital and its small letter do, so folding by that bit
// alone would make them equal.
static_assert(!equal_ignoring_ascii_case("[", "{"));                // 0x5B and 0x7B are not letters

// For a malformed sequence the length says how far a reader moves on. E2 80 could still begin a
// character, so both bytes go together. After E0 the next byte must be at least A0, so in E0 80 AF
// the step covers E0 alone.
TEST(Utf8Step, WellFormedSequencesAndMaximalSubparts) {
    struct Case {
        std::string_view name;
        std::string_view text;
        std::size_t length;
        bool valid;
    };
    Case const cases[] = {
        {"ASCII", "a", 1, true},
        {"two bytes", "\xC3\xA9", 2, true},
        {"Arabic letter", "\xD8\xA7", 2, true},
        {"three bytes", "\xE2\x80\xAF", 3, true},
        {"four bytes", "\xF0\x9F\x98\x80", 4, true},
        // Tolerated nowhere: each gives the bytes one U+FFFD replaces.
        {"lone continuation", "\x80", 1, false},
        {"overlong two-byte lead", "\xC0\xAF", 1, false},
        {"overlong three-byte", "\xE0\x80\xAF", 1, false},
        {"surrogate", "\xED\xA0\x80", 1, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 1, false},
        {"lead byte F5", "\xF5\x80", 1, false},
        {"cut three-byte sequence", "\xE2\x80", 2, false},
        {"cut four-byte sequence before ASCII",
         "\xF0\x9F\x98"
         "a",
         3, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8Step const step = utf8_step(c.text, 0);
        EXPECT_EQ(step.length, c.length);
        EXPECT_EQ(step.valid, c.valid);
        // This function has no separate flag: 0 stands for malformed.
        EXPECT_EQ(utf8_sequence_length(c.text, 0), c.valid ? c.length : 0);
        // The text in front moves the sequence away from offset 0, so the check has to walk to it.
        EXPECT_EQ(is_valid_utf8(std::string("plain text ") + std::string(c.text)),
                  c.valid && c.length == c.text.size());
    }
}

// The limit counts characters, not bytes: "a" and the four-byte character after it make 2
// characters in 5 bytes. The result is true only when something was removed.
TEST(CutToCharacters, CutsBetweenCharacters) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string_view kept;
        bool cut;
    };
    Case const cases[] = {
        {"abc", 3, "abc", false},
        {"abcd", 3, "abc", true},
        {"\xD8\xA7\xD8\xA8\xD8\xAA", 3, "\xD8\xA7\xD8\xA8\xD8\xAA", false},  // three letters in six bytes
        {"\xD8\xA7\xD8\xA8\xD8\xAA", 2, "\xD8\xA7\xD8\xA8", true},
        {"a\xF0\x9F\x98\x80"
         "b",
         2, "a\xF0\x9F\x98\x80", true},
        {"", 0, "", false},
    };
    // Taken by value because the cut shortens the string in place.
    for (Case c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cut_to_characters(c.text, c.limit), c.cut);
        EXPECT_EQ(c.text, c.kept);
        EXPECT_LE(utf8_length(c.text), c.limit);
    }
}

TEST(JsonString, EscapesAndMeasures) {
    struct Case {
        std::string_view text;
        std::string_view literal;
    };
    // The sv suffix keeps the length of a literal with a zero byte inside. Some literals are split
    // because a hex escape swallows every hex digit after it: "\xC3b" would be one escape.
    Case const cases[] = {
        {"plain", R"("plain")"},
        {"quote \" and \\ backslash", R"("quote \" and \\ backslash")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"\x01\x1F\x0B"sv, R"("\u0001\u001f\u000b")"},
        {"nul \0 inside"sv, R"("nul \u0000 inside")"},
        {"\xD8\xB3\xD8\xB9\xD8\xAF\xD9\x8A \xC3\xA9", "\"\xD8\xB3\xD8\xB9\xD8\xAF\xD9\x8A \xC3\xA9\""},
        {"/ and \x7F stay", "\"/ and \x7F stay\""},
        // Invalid UTF-8 becomes U+FFFD, one for each maximal subpart.
        {"a\xC3"
         "b\xE2\x80\xFF",
         "\"a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.literal);
        // Starting from "x" shows that the literal is appended and what was there is kept.
        std::string out = "x";
        append_json_string(out, c.text);
        EXPECT_EQ(out, "x" + std::string(c.literal));
        // The size counts the quotes and the escapes, so "plain" measures 7; it must agree with
        // what append_json_string writes.
        EXPECT_EQ(json_string_size(c.text), c.literal.size());
    }
}

}  // namespace
}  // namespace quartalo::base
