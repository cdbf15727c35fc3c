/*
 * Checks the shell's decisions that need no window: replies as JSON, commands found by name,
 * embedded page files, limits on links, prints and reloads, and the data around file dialogs. For
 * a save, the page's JSON options are decoded, the chosen path and its companions become the list
 * of files to write, and those that exist are named in a question. LinkGate, PrintGate and
 * ReloadLimit remember earlier calls, so the checks on one object form a sequence whose order
 * matters. The print and reload checks pass the time in as a number, so nothing waits on a clock.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/argument_object.h"
#include "shell/dialogs.h"
#include "shell/link_gate.h"
#include "shell/print_gate.h"
#include "shell/reload_limit.h"
#include "shell/shell.h"
#include "test_system.h"

using namespace quartalo::shell;

// A failure text reaches the page as a JSON string whatever bytes it holds
// (a path from the system may not be UTF-8).
TEST(ReplyJson, FailureTextsBecomeJsonStringsThatParse) {
    struct Case {
        char const* name;
        // A std::string because one row holds a NUL byte: its explicit length of 3 keeps the NUL,
        // where a plain literal would stop before it.
        std::string text;
        std::string expected;
    };
    // The expected texts include the surrounding quotes. Bytes that are not valid UTF-8 are
    // replaced one by one: the lone 0xFF and the unfinished 0xC3 give one U+FFFD each, and the
    // three bytes ED A0 80 of an encoded surrogate give three.
    Case const cases[] = {
        {"plain", "abc", "\"abc\""},
        {"arabic and em dash pass through", "ملف — é", "\"ملف — é\""},
        {"quote and backslash", "C:\\PCPAIE\\\"x\"", "\"C:\\\\PCPAIE\\\\\\\"x\\\"\""},
        {"named controls", "a\nb\tc\rd\be\ff", "\"a\\nb\\tc\\rd\\be\\ff\""},
        {"other controls", std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
        {"invalid UTF-8 becomes U+FFFD",
         "a\xff"
         "b\xc3",
         "\"a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\""},
        {"surrogate code point encoded in UTF-8", "\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"four-byte character", "\xf0\x9f\x93\x81", "\"\xf0\x9f\x93\x81\""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const quoted = reply_json(quartalo::fail(c.text));
        EXPECT_EQ(quoted, c.expected);
        // With exceptions turned off, parse returns a discarded value for bad JSON, so a failing
        // row is reported and the loop goes on.
        EXPECT_FALSE(nlohmann::json::parse(quoted, nullptr, false).is_discarded());
    }
}

// A success is already JSON and passes through untouched; quoting it again would hand the page a
// string instead of an object or null. Only the failure text is quoted.
TEST(ReplyJson, TheValueAsItIsOrTheFailureAsAJsonString) {
    EXPECT_EQ(reply_json(CommandReply(std::string("{\"a\":[1,2]}"))), "{\"a\":[1,2]}");
    EXPECT_EQ(reply_json(CommandReply(std::string("null"))), "null");
    // Parsing the reply back compares the text the page would see, whatever escapes were used to
    // write it.
    auto const failed = nlohmann::json::parse(reply_json(quartalo::fail("Écriture /x: \"y\"")));
    EXPECT_EQ(failed, nlohmann::json("Écriture /x: \"y\""));
}

TEST(ShellDispatch, NamesNotHandledAreNotFound) {
    Shell shell(Config{});
    // With no handler registered, the error repeats the command name as it was given.
    EXPECT_EQ(shell.dispatch("anything", "{}").error(), "Command anything not found");
    // A handler answers nullopt for a name that is not its own, which is different from a failed
    // reply: dispatch turns it into "not found".
    shell.register_command_handler(
        [](std::string_view command, std::string_view, std::span<ByteMember>) -> std::optional<CommandReply> {
            if (command == "known") return CommandReply(std::string("1"));
            return std::nullopt;
        });
    EXPECT_EQ(shell.dispatch("known", "{}").value(), "1");
    // The handler compares names exactly, so "Known" is declined and the error keeps its capital.
    EXPECT_EQ(shell.dispatch("Known", "{}").error(), "Command Known not found");
}

TEST(PageFiles, FoundByPathAndServedWithTheirKind) {
    static constexpr std::array<std::uint8_t, 1> none{0};
    EmbeddedFile const files[] = {
        {"/index.html", none, 0},
        {"/assets/index-Ab12.js", none, 0},
    };
    // The address is compared, not the content: find_file returns a pointer into the caller's
    // table, so the table must outlive the result.
    EXPECT_EQ(find_file(files, "/index.html"), &files[0]);
    // The leading slash may be left out, but letter case counts, and "/" alone is not turned into
    // the index page.
    EXPECT_EQ(find_file(files, "index.html"), &files[0]);
    EXPECT_EQ(find_file(files, "/assets/index-Ab12.js"), &files[1]);
    EXPECT_EQ(find_file(files, "/assets/index-ab12.js"), nullptr);
    EXPECT_EQ(find_file(files, "/"), nullptr);

    struct Case {
        char const* path;
        char const* type;
    };
    Case const cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/index-x.js", "text/javascript; charset=utf-8"},
        {"/assets/index-x.css", "text/css; charset=utf-8"},
        {"/assets/plex-mono-latin-400-normal-x.woff2", "font/woff2"},
        {"/assets/plex-mono-latin-400-normal-x.woff", "font/woff"},
        {"/logo.svg", "image/svg+xml"},
        {"/icon.png", "image/png"},
        {"/data.json", "application/json"},
        {"/unknown.bin", "application/octet-stream"},
    };
    // The kind follows from the extension, and an unknown one falls back to plain bytes.
    for (auto const& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

TEST(LinkGate, OnlyTheProgramsOwnLinksLeaveOncePerUserAction) {
    // Both addresses are listed without a final slash. The steps below show that one added slash
    // still matches, while a longer path, capitals or a longer host name does not.
    LinkGate gate({"https://nembra.example", "https://declaration.nembra.example"});
    struct Step {
        char const* name;
        bool user_acted;
        char const* uri;
        bool opens;
    };
    // The steps share one gate, so their order matters. The sixth has no action of its own and is
    // refused because the outside address in the fifth used the click up. The refusals after it
    // each follow a fresh click, so it is the address that fails there.
    Step const steps[] = {
        {"a known link without any click", false, "https://nembra.example/", false},
        {"a known link after a click", true, "https://nembra.example/", true},
        {"a second link from the same click", false, "https://declaration.nembra.example/", false},
        {"the other known link, as written", true, "https://declaration.nembra.example", true},
        {"an outside address after a click", true, "https://elsewhere.example/", false},
        {"a known link after the click went to an outside one", false, "https://nembra.example/", false},
        {"a known host with a longer path", true, "https://nembra.example/x", false},
        {"a known host spelt in capitals", true, "HTTPS://NEMBRA.EXAMPLE/", false},
        {"a lookalike host", true, "https://nembra.example.evil/", false},
        {"mail", true, "mailto:a@nembra.example", false},
        {"a local file", true, "file:///etc/passwd", false},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.name);
        // The action is recorded before the question, as one call to user_acted pays for one
        // attempt.
        if (step.user_acted) gate.user_acted();
        EXPECT_EQ(gate.may_open(step.uri), step.opens);
    }
}

TEST(DialogOptions, ReadWhatThePageSends) {
    auto open = decode_open_options(
        R"({"options":{"directory":true,"multiple":false,"title":"Choisir le dossier de paie"}})");
    ASSERT_TRUE(open) << open.error();
    EXPECT_TRUE(open->directory);
    EXPECT_FALSE(open->multiple);
    EXPECT_EQ(open->title, "Choisir le dossier de paie");

    auto save = decode_save_options(
        R"({"options":{"defaultPath":"DAS_2025.quartalopack","filters":[{"name":"Pack Quartalo","extensions":["quartalopack"]}]}})");
    ASSERT_TRUE(save) << save.error();
    EXPECT_EQ(save->default_path, "DAS_2025.quartalopack");
    ASSERT_EQ(save->filters.size(), 1u);
    EXPECT_EQ(save->filters[0].name, "Pack Quartalo");
    EXPECT_EQ(save->filters[0].extensions, std::vector<std::string>{"quartalopack"});

    // An object without `options` is accepted and gives the defaults.
    auto defaults = decode_open_options("{}");
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->directory);

    // This refers to the save options decoded earlier, which named no companions: leaving them out
    // gives an empty list, not an error.
    EXPECT_TRUE(save->companions.empty());
    auto with_detail =
        decode_save_options(R"({"options":{"defaultPath":"DAS.quartalopack","companions":["DAS.txt"]}})");
    ASSERT_TRUE(with_detail) << with_detail.error();
    EXPECT_EQ(with_detail->companions, std::vector<std::string>{"DAS.txt"});

    // Wrong types are refused, not converted: "yes" is not true, and a single extension must still
    // be in a list.
    EXPECT_FALSE(decode_open_options(R"({"options":{"directory":"yes"}})"));
    EXPECT_FALSE(
        decode_save_options(R"({"options":{"filters":[{"name":"x","extensions":"quartalopack"}]}})"));
    EXPECT_FALSE(decode_save_options("not json"));
}

// A companion is a plain file beside the chosen one: never a way out of its
// folder, a hidden file, a drive or a stream, and only a handful of them.
TEST(DialogOptions, CompanionsArePlainFileNamesAndFew) {
    for (std::string const companions :
         {R"(["../x.txt"])", R"(["sub/x.txt"])", R"(["C:\\x.txt"])", R"([".."])", R"(["."])", R"([""])",
          R"(["a\u0000.txt"])", R"([7])", R"("x.txt")", R"([".bashrc"])", R"(["D24S1.TXT:stream"])",
          R"(["C:x.txt"])"}) {
        SCOPED_TRACE(companions);
        auto const options = decode_save_options(R"({"options":{"companions":)" + companions + "}}");
        ASSERT_FALSE(options);
        // One bad name fails the whole call, with the same text whether the type or the name is
        // wrong.
        EXPECT_EQ(options.error(), "dialog options: `companions` must be an array of file names");
    }
    // 120,000 names are refused at once, not searched.
    std::string many = "[";
    // Builds ["0","1",...,"119999"], with no comma before the first. Plain digits break no name
    // rule, so only the count can cause the refusal.
    for (int i = 0; i < 120'000; ++i) many += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    auto const options = decode_save_options(R"({"options":{"companions":)" + many + "]}}");
    ASSERT_FALSE(options);
    EXPECT_EQ(options.error(), "dialog options: at most 4 `companions`");
}

// The dialog's options are read as the commands' arguments are: the text
// after a NUL byte is no part of the object, and the call is malformed.
TEST(DialogOptions, ReadByTheOneArgumentReader) {
    // The NUL is appended as a single character, so the string really holds it and the text after
    // it.
    std::string const with_nul = std::string(R"({"options":{"title":"a"}})") + '\0' + "garbage";
    auto const options = decode_save_options(with_nul);
    ASSERT_FALSE(options);
    EXPECT_EQ(options.error(), "dialog options: malformed JSON in the argument object");
    // The array is valid JSON but not an object, so the error differs from the malformed one
    // above.
    EXPECT_EQ(decode_open_options("[1]").error(), "dialog options: invalid type: sequence, expected a map");
    auto const object = read_argument_object(R"({"path":"x"})");
    ASSERT_TRUE(object);
    EXPECT_EQ((*object)["path"], "x");
}

// Only the DAS detail beside a chosen DAS header, for the same year and
// employer: a page script asking for `.bashrc` beside a proposed header
// gets nothing but the file the user chose.
TEST(SaveTargets, TheChosenFileThenOnlyTheDetailItsNameCallsFor) {
    struct Case {
        char const* name;
        std::string chosen;
        std::vector<std::string> companions;
        std::vector<std::string> expected;
    };
    // The detail's name is the header's with S in place of E: D24E0000000001.TXT calls for
    // D24S0000000001.TXT. The rest must match, letter case included, so a lower-case header takes
    // only the lower-case detail. Names that do not fit are dropped without an error and the
    // chosen file stays. A header renamed to end in "-old" no longer has the expected form, so it
    // gets no companion.
    Case const cases[] = {
        {"no companion", "/home/u/DAS.quartalopack", {}, {"/home/u/DAS.quartalopack"}},
        {"the detail beside its header",
         "/home/u/D24E0000000001.TXT",
         {"D24S0000000001.TXT"},
         {"/home/u/D24E0000000001.TXT", "/home/u/D24S0000000001.TXT"}},
        {"Arabic folder, Windows separators",
         "C:\\ملفات\\D25E0123456789.TXT",
         {"D25S0123456789.TXT"},
         {"C:\\ملفات\\D25E0123456789.TXT", "C:\\ملفات\\D25S0123456789.TXT"}},
        {"letters as the header has them",
         "/d/d24e0000000001.txt",
         {"d24s0000000001.txt", "D24S0000000001.TXT"},
         {"/d/d24e0000000001.txt", "/d/d24s0000000001.txt"}},
        {"asked twice, written once",
         "/d/D24E0000000001.TXT",
         {"D24S0000000001.TXT", "D24S0000000001.TXT"},
         {"/d/D24E0000000001.TXT", "/d/D24S0000000001.TXT"}},
        {"any other name beside a header",
         "/home/u/D24E0000000001.TXT",
         {"bashrc", "profile"},
         {"/home/u/D24E0000000001.TXT"}},
        {"another year's detail", "/d/D24E0000000001.TXT", {"D25S0000000001.TXT"}, {"/d/D24E0000000001.TXT"}},
        {"another employer's detail",
         "/d/D24E0000000001.TXT",
         {"D24S0000000002.TXT"},
         {"/d/D24E0000000001.TXT"}},
        {"a header renamed in the dialog",
         "/d/D24E0000000001-old.TXT",
         {"D24S0000000001.TXT"},
         {"/d/D24E0000000001-old.TXT"}},
        {"a pack asks for the detail",
         "/d/DAS.quartalopack",
         {"D24S0000000001.TXT"},
         {"/d/DAS.quartalopack"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Order is compared too: the chosen file comes first.
        EXPECT_EQ(save_targets(c.chosen, c.companions), c.expected);
    }
}

TEST(SaveTargets, ExistingCompanionsAreNamedInTheQuestion) {
    auto const folder = quartalo::test_support::make_scratch_folder("quartalo-companions");
    std::string const header = (folder / "D24E0000000001.TXT").string();
    std::string const detail = (folder / "D24S0000000001.TXT").string();
    // The chosen file leads the list, the order save_targets gives. Neither file exists yet, so
    // the first answer is empty.
    std::vector<std::string> const targets{header, detail};
    EXPECT_TRUE(existing_companions(targets).empty());
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // next check.
    std::ofstream(detail) << "earlier";
    EXPECT_EQ(existing_companions(targets), std::vector<std::string>{detail});
    std::string const question = replace_companions_question({detail}, DialogLanguage::french);
    // Only the start of the sentence is looked for; on failure the whole question is printed.
    EXPECT_NE(question.find("Le fichier D24S0000000001.TXT existe déjà"), std::string::npos) << question;
    std::filesystem::remove_all(folder);
}

TEST(PrintGate, OnlySoonAfterTheUsersActionAndOncePerAction) {
    PrintGate gate;
    // Times are in microseconds, so 10 * second means ten seconds on the caller's clock.
    constexpr std::int64_t second = 1'000'000;
    EXPECT_FALSE(gate.may_print(10 * second)) << "without any action";
    gate.user_acted(10 * second);
    EXPECT_TRUE(gate.may_print(12 * second)) << "the page's own print, laid out in two seconds";
    EXPECT_FALSE(gate.may_print(13 * second)) << "a second print from the same action";
    gate.user_acted(20 * second);
    // One microsecond past the limit is already too late.
    EXPECT_FALSE(gate.may_print(20 * second + PrintGate::wait_limit + 1)) << "long after the action";
    EXPECT_FALSE(gate.may_print(100 * second)) << "the late attempt used the action up";
}

TEST(ReloadLimit, ThreeReloadsAMinuteThenAFreshCountAfterAMinuteOfGoodRunning) {
    ReloadLimit limit;
    constexpr std::int64_t second = 1'000'000;
    EXPECT_TRUE(limit.may_reload(0));
    EXPECT_TRUE(limit.may_reload(10 * second));
    EXPECT_TRUE(limit.may_reload(20 * second));
    // The reloads granted at 0, 10 and 20 seconds fill the allowance of three.
    EXPECT_FALSE(limit.may_reload(30 * second)) << "a fourth death within the minute";
    // The refused attempts at 30 and 40 seconds do not put off the fresh start: the next call
    // comes a minute and one microsecond after the reload granted at 20 seconds, and it is
    // allowed.
    EXPECT_FALSE(limit.may_reload(40 * second));
    // A minute after the last reload with no death: the page ran well.
    EXPECT_TRUE(limit.may_reload(20 * second + ReloadLimit::minute + 1));
    // Only about ten seconds after the previous reload, yet allowed, as it is the second of the
    // fresh count.
    EXPECT_TRUE(limit.may_reload(90 * second));
}

// An empty list means the user cancelled and gives null in both modes. Otherwise the flag sets the
// shape: false gives one string, true gives an array.
TEST(DialogAnswer, NullOnCancelAPathOrAListOfPaths) {
    EXPECT_EQ(dialog_answer_json({}, false), "null");
    EXPECT_EQ(dialog_answer_json({}, true), "null");
    EXPECT_EQ(dialog_answer_json({"/home/ملف"}, false), "\"/home/ملف\"");
    EXPECT_EQ(dialog_answer_json({"/a", "/b"}, true), "[\"/a\",\"/b\"]");
}
