// The page's calls over chrome.webview and the replies that go back.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/web_message_win32.h"

namespace quartalo::shell::win32 {
namespace {

TEST(WebMessage, ReadsACallWithItsByteMembers) {
    // The arguments are JSON text inside a JSON string, so they are escaped twice. Decoding the
    // message removes one layer: four backslashes become two, and args_json is still JSON for the
    // command to parse.
    auto const call = decode_web_call(
        R"({"id":7,"cmd":"write_file_bytes","args":"{\"path\":\"C:\\\\x\\\\p.quartalopack\"}","bytes":{"data":"AAEC/w=="}})");
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(call->id, 7u);
    EXPECT_EQ(call->command, "write_file_bytes");
    EXPECT_EQ(call->args_json, R"({"path":"C:\\x\\p.quartalopack"})");
    ASSERT_EQ(call->byte_members.size(), 1u);
    EXPECT_EQ(call->byte_members[0].key, "data");
    // "AAEC" gives 0, 1, 2 and "/w==" gives the single byte 255.
    EXPECT_EQ(call->byte_members[0].bytes, (std::vector<std::uint8_t>{0, 1, 2, 255}));
}

// The command refuses a write over the bound; the shell must hand it the
// length without decoding the text (which is not even Base64 here).
TEST(WebMessage, AMemberOverTheBoundIsPassedOnUndecoded) {
    // A whole number of four-character groups that decodes to at least seven bytes more than the
    // bound, despite the rounding of the division. With a bound of 10 it would be (3 + 3) * 4 = 24
    // characters, or 18 bytes.
    std::size_t const characters = (max_byte_member_size / 3 + 3) * 4;
    std::string message = R"({"id":2,"cmd":"write_file_bytes","args":"{}","bytes":{"data":")";
    // "$" is outside the Base64 alphabet, so any attempt to decode the member would make the call
    // fail.
    message.append(characters, '$');
    message += R"("}})";
    auto const call = decode_web_call(message);
    ASSERT_TRUE(call) << call.error();
    ASSERT_EQ(call->byte_members.size(), 1u);
    EXPECT_EQ(call->byte_members[0].key, "data");
    EXPECT_TRUE(call->byte_members[0].bytes.empty());
    // The length is worked out from the character count alone, three bytes for each four
    // characters.
    EXPECT_EQ(call->byte_members[0].oversized_length, characters / 4 * 3);
    EXPECT_GT(call->byte_members[0].oversized_length, max_byte_member_size);

    auto const small = decode_web_call(R"({"id":3,"cmd":"x","args":"{}","bytes":{"data":"AQID"}})");
    ASSERT_TRUE(small);
    // Zero marks a member within the bound, which is how a command tells it from one passed on
    // undecoded.
    EXPECT_EQ(small->byte_members[0].oversized_length, 0u);
}

TEST(WebMessage, ACommandNameKeepsItsNulCharacter) {
    auto const call = decode_web_call(R"({"id":1,"cmd":"write_file_bytes\u0000x","args":"{}"})");
    ASSERT_TRUE(call);
    // The explicit length counts 16 letters, the NUL and the "x". Built without it, the string
    // would stop at the NUL, and a name cut there would pass for the real command.
    EXPECT_EQ(call->command, std::string("write_file_bytes\0x", 18));
}

// Each message breaks one rule of the call's shape and must be refused as a whole. The large id is
// 2^53 + 1, which a double cannot hold, so a reply could not be matched to it exactly.
TEST(WebMessage, RefusesEveryOtherShape) {
    for (char const* message : {
             "",
             "null",
             "[]",
             "\"text\"",
             "{",
             R"({"cmd":"x","args":"{}"})",                           // no id
             R"({"id":0,"cmd":"x","args":"{}"})",                    // ids start at 1
             R"({"id":-3,"cmd":"x","args":"{}"})",                   //
             R"({"id":1.5,"cmd":"x","args":"{}"})",                  //
             R"({"id":"1","cmd":"x","args":"{}"})",                  //
             R"({"id":9007199254740993,"cmd":"x","args":"{}"})",     // past what the page's numbers hold
             R"({"id":1,"cmd":3,"args":"{}"})",                      //
             R"({"id":1,"cmd":"x","args":{}})",                      // arguments travel as JSON text
             R"({"id":1,"cmd":"x"})",                                //
             R"({"id":1,"cmd":"x","args":"{}","bytes":[]})",         //
             R"({"id":1,"cmd":"x","args":"{}","bytes":{"d":[1]}})",  //
             R"({"id":1,"cmd":"x","args":"{}","bytes":{"d":"A"}})",  // not Base64
             R"({"id":1,"cmd":"x","args":"{}","bytes":{"d":"AB$C"}})",
         }) {
        SCOPED_TRACE(message);
        EXPECT_FALSE(decode_web_call(message));
    }
}

TEST(WebMessage, Base64DecodesWithOrWithoutPadding) {
    struct Case {
        char const* text;
        std::vector<std::uint8_t> bytes;
    };
    // "AA" and "AA==" both give one byte. The last case covers the two symbols beyond letters and
    // digits: "+/+/" is 62, 63, 62, 63 in six-bit groups, which regroup as fb ff bf.
    for (Case const& c : {Case{"", {}}, Case{"AA==", {0}}, Case{"AA", {0}}, Case{"AQI=", {1, 2}},
                          Case{"AQID", {1, 2, 3}}, Case{"+/+/", {0xfb, 0xff, 0xbf}}}) {
        SCOPED_TRACE(c.text);
        auto const decoded = decode_base64(c.text);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, c.bytes);
    }
    // One character left over after the groups of four carries six bits, too few for a byte. The
    // URL alphabet, spaces and padding in the middle are refused too.
    for (char const* bad : {"A", "AAAAA", "AQ-_", "AQ I", "A=QI"}) EXPECT_FALSE(decode_base64(bad)) << bad;
}

// The page's window.print() reaches the window as this one message, which
// is no call; anything else is read as a call (and refused if it is not one).
TEST(WebMessage, ThePrintRequestIsOneExactMessage) {
    // The message is compared as JSON, so spacing does not matter, but the value must be the
    // boolean true and no other member may stand beside it.
    EXPECT_TRUE(is_print_request(R"({"print":true})"));
    EXPECT_TRUE(is_print_request(R"( { "print" : true } )"));
    for (char const* other : {R"({"print":false})", R"({"print":1})", R"({"print":"true"})",
                              R"({"print":true,"id":1,"cmd":"x","args":"{}"})", "[true]", "true", "", "{"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(is_print_request(other));
    }
    // The same message is refused as a call, so the two readings do not overlap.
    EXPECT_FALSE(decode_web_call(R"({"print":true})"));
}

TEST(WebMessage, RepliesCarryTheValueOrTheFailureText) {
    // Both sides are parsed before comparing, so member order and spacing do not count. The
    // command's result is placed in the reply as JSON, not as a quoted string.
    auto const ok = nlohmann::json::parse(web_reply_json(12, CommandReply(std::string(R"({"rows":[1,2]})"))));
    EXPECT_EQ(ok, nlohmann::json::parse(R"({"id":12,"ok":true,"value":{"rows":[1,2]}})"));
    // A failure text is plain text, so its quotes and backslashes must be escaped to come back
    // unchanged.
    auto const failed = nlohmann::json::parse(web_reply_json(13, fail("Écriture C:\\x: \"refusé\"")));
    EXPECT_EQ(failed, nlohmann::json::parse(R"({"id":13,"ok":false,"value":"Écriture C:\\x: \"refusé\""})"));
}

}  // namespace
}  // namespace quartalo::shell::win32
