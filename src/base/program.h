#pragma once

// What a command-line tool needs from the system around it.

#include <string>
#include <vector>

namespace quartalo::base {

/// The program's arguments as UTF-8 texts, its own name first. On Windows
/// `argv` is in the local code page, which cannot hold every folder name, so
/// the arguments are taken from the system's UTF-16 command line instead.
std::vector<std::string> program_arguments(int argc, char** argv);

/// Makes standard output and standard error pass bytes unchanged (no line
/// ending translation), so that what a tool prints is the same everywhere.
void use_binary_standard_streams();

}  // namespace quartalo::base
