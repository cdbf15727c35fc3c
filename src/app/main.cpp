#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/client_commands.h"
#include "app/commands.h"
#include "app/config.h"
#include "app/page_files.h"
#include "shell/shell.h"

namespace {

// A WebDriver session may drive the window only when the environment asks for
// it: end-to-end tests set it, a user's start never does.
bool automation_requested() {
    char const* value = std::getenv("QUARTALO_AUTOMATION");
    return value && std::string_view(value) == "1";
}

}  // namespace

int main() {
    using namespace quartalo;

    shell::Config config = app::make_config(app::page_script_digests(), automation_requested());
    config.files = app::page_files();
    config.icons = app::icon_images();

    // The files the page may write: those the user picked in the save dialog.
    app::WriteGrants grants;
    shell::Shell shell(std::move(config));
    shell.register_dialogs();
    shell.register_save_targets_listener(
        [&grants](std::vector<std::string> targets) { grants.allow_only(std::move(targets)); });
    shell.register_open_targets_listener(
        [](std::vector<std::string> targets) { app::allow_client_imports(std::move(targets)); });
    shell.register_command_handler([&grants](std::string_view command, std::string_view args,
                                             std::span<shell::ByteMember> byte_members) {
        return app::handle_command(command, args, grants, byte_members);
    });

    auto const outcome = shell.run();
    if (!outcome) {
        std::fprintf(stderr, "erreur au démarrage de Quartalo: %s\n", outcome.error().c_str());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
