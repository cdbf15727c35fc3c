/*
 * Copies the arguments unchanged; the standard streams need no switch here.
 */
#include "base/program.h"

namespace quartalo::base {

std::vector<std::string> program_arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

void use_binary_standard_streams() {}

}  // namespace quartalo::base
