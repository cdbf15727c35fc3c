#pragma once

#include <string>
#include <string_view>

#include "shell/shell.h"

namespace quartalo::app {

/// The page's security policy, its script sources completed with the inline script digests.
std::string content_security_policy(std::string_view script_digests);

/// The whole configuration of the window shell; the page files are filled in by the caller.
shell::Config make_config(std::string_view script_digests, bool automation);

}  // namespace quartalo::app
