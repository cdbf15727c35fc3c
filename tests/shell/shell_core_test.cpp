#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/dialogs.h"
#include "shell/shell.h"

using namespace quartalo::shell;

TEST(JsonQuote, EscapesWhatJsonNeedsAndKeepsUnicode)
{
    struct Case {
        char const* name;
        std::string text;
        std::string expected;
    };
    Case const cases[] = {
        {"plain", "abc", "\"abc\""},
        {"arabic and em dash pass through", "ملف — é", "\"ملف — é\""},
        {"quote and backslash", "C:\\PCPAIE\\\"x\"", "\"C:\\\\PCPAIE\\\\\\\"x\\\"\""},
        {"named controls", "a\nb\tc\rd\be\ff", "\"a\\nb\\tc\\rd\\be\\ff\""},
        {"other controls", std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
        {"invalid UTF-8 becomes U+FFFD", "a\xff" "b\xc3", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\""},
        {"surrogate code point encoded in UTF-8", "\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"four-byte character", "\xf0\x9f\x93\x81", "\"\xf0\x9f\x93\x81\""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const quoted = json_quote(c.text);
        EXPECT_EQ(quoted, c.expected);
        EXPECT_FALSE(nlohmann::json::parse(quoted, nullptr, false).is_discarded());
    }
}

TEST(ReplyEnvelope, ResolvesWithTheValueOrRejectsWithAString)
{
    auto const ok = nlohmann::json::parse(reply_envelope(CommandReply(std::string("{\"a\":[1,2]}"))));
    EXPECT_EQ(ok, nlohmann::json::parse(R"({"ok":true,"value":{"a":[1,2]}})"));
    auto const null_reply = nlohmann::json::parse(reply_envelope(CommandReply(std::string("null"))));
    EXPECT_TRUE(null_reply["value"].is_null());
    auto const failed = nlohmann::json::parse(reply_envelope(quartalo::fail("Écriture /x: \"y\"")));
    EXPECT_EQ(failed, nlohmann::json::parse(R"({"ok":false,"error":"Écriture /x: \"y\""})"));
}

TEST(ShellDispatch, NamesNotHandledAreNotFound)
{
    Shell shell(Config{});
    EXPECT_EQ(shell.dispatch("anything", "{}").error(), "Command anything not found");
    shell.register_command_handler([](std::string_view command, std::string_view) -> std::optional<CommandReply> {
        if (command == "known")
            return CommandReply(std::string("1"));
        return std::nullopt;
    });
    EXPECT_EQ(shell.dispatch("known", "{}").value(), "1");
    EXPECT_EQ(shell.dispatch("Known", "{}").error(), "Command Known not found");
}

TEST(PageFiles, FoundByPathAndServedWithTheirKind)
{
    static constexpr std::array<std::uint8_t, 1> none{0};
    EmbeddedFile const files[] = {
        {"/index.html", none, 0},
        {"/assets/index-Ab12.js", none, 0},
    };
    EXPECT_EQ(find_file(files, "/index.html"), &files[0]);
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
    for (auto const& c : cases)
        EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

TEST(ExternalLinks, OnlyWebAndMailLeaveTheProgram)
{
    for (char const* uri : {"https://nembra.example/", "http://x.example", "HTTPS://X.EXAMPLE", "mailto:a@b.example"})
        EXPECT_TRUE(is_external_link(uri)) << uri;
    for (char const* uri : {"file:///etc/passwd", "javascript:alert(1)", "app://localhost/index.html", "ftp://x",
                            "data:text/html,x", "", "https:", "smb://host/share"})
        EXPECT_FALSE(is_external_link(uri)) << uri;
}

TEST(DialogOptions, ReadWhatThePageSends)
{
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

    auto defaults = decode_open_options("{}");
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->directory);

    EXPECT_FALSE(decode_open_options(R"({"options":{"directory":"yes"}})"));
    EXPECT_FALSE(decode_save_options(R"({"options":{"filters":[{"name":"x","extensions":"quartalopack"}]}})"));
    EXPECT_FALSE(decode_save_options("not json"));
}

TEST(DialogAnswer, NullOnCancelAPathOrAListOfPaths)
{
    EXPECT_EQ(dialog_answer_json({}, false), "null");
    EXPECT_EQ(dialog_answer_json({}, true), "null");
    EXPECT_EQ(dialog_answer_json({"/home/ملف"}, false), "\"/home/ملف\"");
    EXPECT_EQ(dialog_answer_json({"/a", "/b"}, true), "[\"/a\",\"/b\"]");
}

TEST(ByteMembers, GoBackIntoTheArgumentObjectAsJsonArrays)
{
    std::vector<ByteMember> const members{{"data", {0, 9, 10, 99, 100, 255}}};
    struct Case {
        char const* name;
        std::string args;
        std::string expected;
    };
    Case const cases[] = {
        {"after other members", R"({"path":"/x"})", R"({"path":"/x","data":[0,9,10,99,100,255]})"},
        {"into an empty object", "{}", R"({"data":[0,9,10,99,100,255]})"},
        {"into an empty object with spaces", "{ }", R"({ "data":[0,9,10,99,100,255]})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const text = with_byte_members(c.args, members);
        EXPECT_EQ(text, c.expected);
        EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded());
    }
    EXPECT_EQ(with_byte_members(R"({"a":1})", {}), R"({"a":1})");
    std::vector<ByteMember> const two{{"b", {}}, {"c\"", {7}}};
    EXPECT_EQ(with_byte_members(R"({"a":1})", two), R"({"a":1,"b":[],"c\"":[7]})");
}
