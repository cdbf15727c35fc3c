// The reader's decoders against the platform's TextDecoder over many random
// byte strings, biased towards the bytes where decoders go wrong.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "dbf/dbf.h"
#include "dbf/text.h"
#include "fixture.h"

namespace quartalo::dbf {
namespace {

using testing::ScratchFolder;
using namespace std::string_view_literals;

// Walks the PATH from left to right as a shell does and returns the first executable "node". Empty
// entries are passed over, and an empty result makes the test skip itself.
std::string find_node() {
    char const* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::string const candidate = folder + "/node";
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Reading through unsigned char keeps bytes from 0x80 up positive, so the shift gives a valid
    // index: 0xC7 becomes "c7".
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Pieces that decoders tend to get wrong: lead and continuation bytes,
// surrogate encodings, byte-order marks, cut sequences, UTF-16 pairs.
std::string random_bytes(std::mt19937& random) {
    // The sv suffix records each literal's length, so pieces holding a NUL, such as 00 D8, keep
    // all their bytes instead of stopping at it.
    static constexpr std::string_view pieces[] = {
        "\xED\xA0"sv,
        "\xED\xA0\x80"sv,
        "\xED\x9F\xBF"sv,
        "\xF0\x90"sv,
        "\xF0\x90\x80\x80"sv,
        "\xF4\x90"sv,
        "\xF4\x8F\xBF\xBF"sv,
        "\xEF\xBB\xBF"sv,
        "\xFE\xFF"sv,
        "\xFF\xFE"sv,
        "\xE0\xA0\x80"sv,
        "\xE0\x80"sv,
        "\xC2\x80"sv,
        "\xC1\xBF"sv,
        "\xDF\xBF"sv,
        "\xF0\x9F\x98\x80"sv,
        "\xD8\xA7"sv,
        "\x3D\xD8\x00\xDE"sv,
        "\xD8\x3D\xDE\x00"sv,
        "\x00\xD8"sv,
        "\xD8\x00"sv,
        "\x00\xDC"sv,
        "\xDC\x00"sv,
        "\xFF\xDB"sv,
        "\xDB\xFF"sv,
        "\x00"sv,
        " "sv,
        "a"sv,
    };
    std::string out;
    // Of eight draws, one starts with the UTF-8 mark, two with each UTF-16 mark and three with
    // none, so the choice of encoding is exercised as well as the decoding.
    switch (random() % 8) {
        case 0:
            out = "\xEF\xBB\xBF";
            break;
        case 1:
        case 2:
            out = "\xFF\xFE";
            break;
        case 3:
        case 4:
            out = "\xFE\xFF";
            break;
        default:
            break;
    }
    // Between 0 and 11 pieces follow, so a string can be empty or hold nothing but a mark.
    std::size_t const count = random() % 12;
    for (std::size_t i = 0; i < count; ++i) {
        // One draw in five gives any byte, one a byte from 0xC0 up, one a continuation byte from
        // 0x80 to 0xBF, and the other two a whole piece from the table.
        switch (random() % 5) {
            case 0:
                out += static_cast<char>(random() % 256);
                break;
            case 1:
                out += static_cast<char>(0xC0 + random() % 64);
                break;
            case 2:
                out += static_cast<char>(0x80 + random() % 64);
                break;
            default: {
                out += pieces[random() % std::size(pieces)];
                break;
            }
        }
    }
    return out;
}

TEST(DecodeDifferential, MatchesTextDecoder) {
    std::string const node = find_node();
    if (node.empty()) GTEST_SKIP() << "node is not installed";

    std::mt19937 random(1256);
    struct Case {
        char const* mode;
        std::string bytes;
        std::string decoded;
    };
    std::vector<Case> cases;
    // Every single byte, then every byte after each mark, then random strings.
    for (unsigned b = 0; b < 256; ++b) {
        // Building the string from a count and a character keeps the NUL byte when b is 0.
        std::string const one(1, static_cast<char>(b));
        for (char const* mark : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
            cases.push_back({"text", mark + one, {}});
        cases.push_back({"utf8", one, {}});
    }
    for (int i = 0; i < 30'000; ++i) {
        std::string bytes = random_bytes(random);
        // Every third string goes to the plain UTF-8 decoder and the others to the one that also
        // looks at the marks. With the 1,280 cases above, this makes 31,280.
        bool const as_utf8 = i % 3 == 0;
        cases.push_back({as_utf8 ? "utf8" : "text", std::move(bytes), {}});
    }

    ScratchFolder folder;
    std::string const input = folder.file("cases.txt");
    std::string const output = folder.file("results.txt");
    {
        // The scope closes the file, so all the cases are written out before the other process
        // reads them. Hex keeps each case on one line, even when it contains a newline.
        std::ofstream out(input);
        for (auto const& c : cases) out << c.mode << ' ' << to_hex(c.bytes) << '\n';
    }
    // The quotes keep a path with spaces together as one argument for the shell.
    std::string const command =
        "'" + node + "' '" QUARTALO_DECODE_REFERENCE_SCRIPT "' '" + input + "' '" + output + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::ifstream in(output);
    std::size_t mismatches = 0;
    for (auto const& c : cases) {
        std::string expected;
        // Results are matched to cases by line order alone, so a missing line has to stop the
        // test.
        ASSERT_TRUE(std::getline(in, expected)) << "fewer results than cases";
        std::string const actual =
            std::string_view(c.mode) == "utf8" ? decode_utf8(c.bytes) : decode_text(c.bytes);
        // The count goes up for each difference, but only the first ten are printed, which keeps a
        // broad failure readable.
        if (to_hex(actual) != expected && ++mismatches <= 10)
            ADD_FAILURE() << c.mode << " " << to_hex(c.bytes) << ": got " << to_hex(actual)
                          << ", TextDecoder " << expected;
    }
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace quartalo::dbf
