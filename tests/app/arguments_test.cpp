// The bridge refuses malformed or mistyped arguments with its one text and
// then neither reads nor writes anything.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>

#include "app/commands.h"
#include "base/path_text.h"
#include "test_system.h"

namespace quartalo::app {
namespace {

/// A fresh folder under the temporary directory, removed with its contents.
class Scratch {
public:
    Scratch() : m_path(test_support::make_scratch_folder("quartalo-arguments")) {}
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;
    ~Scratch() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ignored);
    }

    std::string path(std::string_view name) const {
        return base::path_text(m_path / base::path_from_text(name));
    }

private:
    std::filesystem::path m_path;
};

bool exists(std::string const& path) {
    return std::filesystem::exists(base::path_from_text(path));
}

constexpr std::string_view malformed_object = "malformed JSON in the argument object";

// One refused call: name labels the trace, args is a template filled by replace_at, and rejection
// is the full text expected, compared exactly.
struct ArgumentCase {
    char const* name;
    std::string_view command;
    std::string args;  // "@" stands for the path of the target file as a JSON string, "#" for its bare text
    std::string rejection;
};

// The path as a JSON string: a Windows path's backslashes must be escaped.
std::string quoted(std::string const& path) {
    return nlohmann::json(path).dump();
}

std::string replace_at(std::string text, std::string const& path) {
    std::string const json = quoted(path);
    if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, json);
    // The substring drops the first and last characters of the JSON string, its quotes, and keeps
    // the escapes between them.
    if (auto at = text.find('#'); at != std::string::npos)
        text.replace(at, 1, json.substr(1, json.size() - 2));
    return text;
}

std::string invalid(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

TEST(BadArguments, AreRefusedBeforeAnythingRuns) {
    // When the object as a whole is malformed, the rejection names path, even if the fault lies in
    // another member or after the closing brace. The texts holding a NUL are given explicit
    // lengths, 16 and 25 bytes, because a string built from a bare literal would end at the NUL
    // and drop the very part under test.
    ArgumentCase const cases[] = {
        {"malformed member the command does not ask for", write_command, R"({"path":@,"data":[1],"x":[1,}})",
         invalid("path", write_command, malformed_object)},
        {"misspelt literal in another member", scan_command, R"({"path":@,"junk":tru})",
         invalid("path", scan_command, malformed_object)},
        {"bare word as a member's value", write_command, R"({"path":@,"data":[1],"y":x})",
         invalid("path", write_command, malformed_object)},
        {"raw control character in a key", scan_command, "{\"pa\x01th\":1,\"path\":@}",
         invalid("path", scan_command, malformed_object)},
        // The JSON reader would take a NUL for the end of the text and ignore what follows.
        {"NUL byte after the object", scan_command, std::string("{\"path\":@}\0 junk", 16),
         invalid("path", scan_command, malformed_object)},
        {"invalid UTF-8 in a key", scan_command, "{\"\xFF\":1,\"path\":@}",
         invalid("path", scan_command, malformed_object)},
        {"NUL byte inside a member's value", scan_command,
         std::string("{\"x\":1\0junk\"\"\"\xFF,\"path\":@}", 25),
         invalid("path", scan_command, malformed_object)},
        {"text after the object", scan_command, R"({"path":@} {})",
         invalid("path", scan_command, malformed_object)},
        {"byte above 255", write_command, R"({"path":@,"data":[1,2,256]})",
         invalid("data", write_command,
                 "invalid value: integer `256` at index 2, expected an integer from 0 to 255")},
        {"negative byte", write_command, R"({"path":@,"data":[-1]})",
         invalid("data", write_command,
                 "invalid value: integer `-1` at index 0, expected an integer from 0 to 255")},
        {"data as text", write_command, R"({"path":@,"data":"AAEC"})",
         invalid("data", write_command,
                 "invalid type: string \"AAEC\", expected a sequence of integers from 0 to 255")},
        {"missing data", write_command, R"({"path":@})",
         invalid("data", write_command, "command write_file_bytes missing required key data")},
        {"missing path", scan_command, R"({"Path":@})",
         invalid("path", scan_command, "command scan_pcpaie_folder missing required key path")},
        {"path as a number", write_command, R"({"path":7,"data":[]})",
         invalid("path", write_command, "invalid type: integer `7`, expected a string")},
        {"NUL inside the path to write", write_command, R"({"path":"#\u0000.txt","data":[1]})",
         invalid("path", write_command, "invalid value: string holding a NUL character, expected a path")},
        {"NUL inside the folder to read", scan_command, R"({"path":"#\u0000"})",
         invalid("path", scan_command, "invalid value: string holding a NUL character, expected a path")},
    };
    for (ArgumentCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that a file written by one case could not be mistaken for
        // the work of another.
        Scratch folder;
        std::string const target = folder.path("out.bin");
        // Even a file the user chose is left alone.
        WriteGrants grants;
        // With the target granted, a refusal cannot come from a missing grant, so the text checked
        // below is that of the arguments.
        grants.allow_only({target});
        auto const reply = handle_command(c.command, replace_at(c.args, target), grants);
        // The reply has two layers: an empty optional would mean that the command name is unknown,
        // and an inner failure carries the rejection text. Both are asserted before error() is
        // read.
        ASSERT_TRUE(reply.has_value());
        ASSERT_FALSE(*reply);
        EXPECT_EQ(reply->error(), c.rejection);
        // The refusal must come before the file is opened for writing, so not even an empty file
        // may appear.
        EXPECT_FALSE(exists(target));
    }
}

TEST(BadArguments, WellFormedUnusualSpellingsStillWrite) {
    Scratch folder;
    std::string const target = folder.path("out.bin");
    WriteGrants grants;
    grants.allow_only({target});
    auto const reply = handle_command(
        write_command,
        " {\"d\\u0061ta\" : [ 0 , 100 , -0 , 255 ] , \"extra\": {\"a\": [null, true]}, \"path\": " +
            quoted(target) + " } ",
        grants);
    // The streamed text is evaluated only when the assertion fails, so error() is never asked of a
    // successful reply.
    ASSERT_TRUE(reply.has_value() && *reply) << (reply ? reply->error() : "not a command");
    EXPECT_EQ(**reply, "null");
    EXPECT_EQ(std::filesystem::file_size(base::path_from_text(target)), 4u);
}

}  // namespace
}  // namespace quartalo::app
