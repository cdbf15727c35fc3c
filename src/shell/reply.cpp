/*
 * Flattens success and failure into one JSON text; callers must read has_value() beforehand.
 */
#include "shell/reply.h"

#include "base/strings.h"

namespace quartalo::shell {

std::string reply_json(CommandReply&& reply) {
    if (reply) return std::move(reply).value();
    std::string out;
    base::append_json_string(out, reply.error());
    return out;
}

}  // namespace quartalo::shell
