// The back-end half of a pack save of 2,000,000 bytes (about 5,000
// employees): as the window shell hands it over (the bytes it decoded from
// the page's Base64, beside a small JSON text), and as a JSON array of byte
// numbers (how short arrays come). Decoded and written to a file, flushed to
// disk. Prints the best and median of several runs.
//
//   build/quartalo-bench-bridge [BYTES]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"

int main(int argc, char** argv) {
    std::size_t const count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000000;
    std::string const path = (std::filesystem::temp_directory_path() / "quartalo-bench-bridge.bin").string();
    std::string args = "{\"path\":\"" + path + "\",\"data\":[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i) args += ',';
        args += std::to_string((i * 7 + 3) & 255);
    }
    args += "]}";

    std::string const path_only = "{\"path\":\"" + path + "\"}";
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) & 255);

    auto const measure = [&](bool as_bytes) -> std::vector<double> {
        std::vector<double> times;
        for (int run = 0; run < 9; ++run) {
            // As after the user chose the file in the save dialog.
            quartalo::app::WriteGrants grants;
            grants.allow_only({path});
            std::vector<quartalo::shell::ByteMember> members;
            if (as_bytes) members.push_back({"data", bytes});
            auto const start = std::chrono::steady_clock::now();
            auto reply = quartalo::app::handle_command("write_file_bytes", as_bytes ? path_only : args,
                                                       grants, members);
            auto const stop = std::chrono::steady_clock::now();
            if (!reply || !*reply) {
                std::fprintf(stderr, "write failed: %s\n", reply ? reply->error().c_str() : "not handled");
                std::exit(1);
            }
            times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        }
        std::sort(times.begin(), times.end());
        return times;
    };
    auto const direct = measure(true);
    auto const text = measure(false);
    std::filesystem::remove(path);
    std::printf("write_file_bytes, %zu bytes handed over as bytes: best %.1f ms, median %.1f ms\n", count,
                direct.front(), direct[direct.size() / 2]);
    std::printf("write_file_bytes, %zu bytes as %.1f MB of JSON text: best %.1f ms, median %.1f ms\n", count,
                static_cast<double>(args.size()) / 1e6, text.front(), text[text.size() / 2]);
    return 0;
}
