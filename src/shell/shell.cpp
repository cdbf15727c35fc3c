/*
 * Routes page calls to the registered handler, failing when none is set.
 */
#include "shell/shell.h"

namespace quartalo::shell {

CommandReply Shell::dispatch(std::string_view command, std::string_view args_json,
                             std::span<ByteMember> byte_members) const {
    if (m_handler) {
        // A handler's own failure is returned as is; only nullopt falls through.
        if (auto reply = m_handler(command, args_json, byte_members)) return std::move(*reply);
    }
    return fail("Command " + std::string(command) + " not found");
}

}  // namespace quartalo::shell
