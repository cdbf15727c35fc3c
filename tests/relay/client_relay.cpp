// Runs the program's own commands for a page under test: one JSON request a
// line on standard input ({"command": ..., "args": {...}}), one reply a line on
// standard output ({"ok": true, "value": ...} or {"ok": false, "value": "text"}).
// The browser tests reach the real client file through it.

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/commands.h"

int main() {
    using nlohmann::json;
    quartalo::app::WriteGrants grants;
    std::string line;
    while (std::getline(std::cin, line)) {
        json const request = json::parse(line, nullptr, false);
        json reply;
        if (request.is_discarded() || !request.contains("command") || !request["command"].is_string()) {
            reply = {{"ok", false}, {"value", "relay: malformed request"}};
        } else {
            std::string const args = request.value("args", json::object()).dump();
            auto const answer =
                quartalo::app::handle_command(request["command"].get<std::string>(), args, grants);
            if (!answer)
                reply = {{"ok", false},
                         {"value", "Command " + request["command"].get<std::string>() + " not found"}};
            else if (*answer)
                reply = {{"ok", true}, {"value", json::parse(answer->value())}};
            else
                reply = {{"ok", false}, {"value", answer->error()}};
        }
        std::cout << reply.dump() << '\n' << std::flush;
    }
    return 0;
}
