// quartalo-scan FOLDER: the program's folder scan, its JSON on standard output.

#include <cstdio>
#include <string>
#include <vector>

#include "base/program.h"
#include "pcpaie/scan.h"
#include "pcpaie/scan_json.h"

namespace {

bool write_all(std::FILE* stream, std::string const& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    quartalo::base::use_binary_standard_streams();
    std::vector<std::string> const arguments = quartalo::base::program_arguments(argc, argv);
    if (arguments.size() != 2) {
        std::fputs("usage: quartalo-scan FOLDER\n", stderr);
        return 2;
    }
    quartalo::Result<quartalo::pcpaie::ScanResult> result = quartalo::pcpaie::scan_folder(arguments[1]);
    if (!result) {
        write_all(stderr, result.error());
        std::fputc('\n', stderr);
        return 1;
    }
    // The JSON text alone, byte for byte as the page receives it: no newline.
    if (!write_all(stdout, quartalo::pcpaie::encode_scan_json(*result))) {
        std::fputs("Cannot write the result to standard output\n", stderr);
        return 1;
    }
    return 0;
}
