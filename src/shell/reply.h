#pragma once

// What a command answers, in the form the page's invoke wrapper reads.

#include <string>
#include <string_view>

#include "base/result.h"

namespace quartalo::shell {

/// A command's answer: the JSON text of the value, or a failure text that the page receives as a JSON string.
using CommandReply = Result<std::string>;

/// The JSON text the page's invoke wrapper parses: the value itself (moved,
/// not copied: a scan can be large), or the failure text as a JSON string.
std::string reply_json(CommandReply&& reply);

}  // namespace quartalo::shell
