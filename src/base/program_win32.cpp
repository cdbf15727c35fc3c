/*
 * Reads the arguments from the system's wide command line as UTF-8 and puts the standard streams
 * in binary mode.
 */
#include "base/program.h"

// windows.h first: shellapi.h builds on it.
#include <windows.h>
// The headers below need windows.h.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>

#include "base/win32_text.h"

namespace quartalo::base {

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    std::unique_ptr<wchar_t*, decltype(&::LocalFree)> const wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count), &::LocalFree);
    // If the split fails, the arguments are passed on as main received them.
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(win32::utf8_of(wide.get()[i]));
    return out;
}

void use_binary_standard_streams() {
    // Flushed first, so that text already buffered still goes out under the old mode.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

}  // namespace quartalo::base
