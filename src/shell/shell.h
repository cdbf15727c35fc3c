#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "shell/embedded_files.h"
#include "shell/reply.h"

namespace quartalo::shell {

/// One square PNG image of the application icon.
struct IconImage {
    int size;
    std::span<const std::uint8_t> png;
};

/// Who the program is; the identifier keys the per-user storage folder.
struct Identity {
    std::string name;
    std::string version;
    std::string maker;
    std::string identifier;
};

/// The main window as it opens.
struct WindowSettings {
    std::string label;
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool resizable = true;
    std::string background;  ///< CSS colour shown until the page paints, the page's own background; empty for
                             ///< the default.
    std::string page = "index.html";  ///< Path from the page root of the first page loaded.
};

/// Everything the shell needs, complete before any window exists.
struct Config {
    Identity identity;
    WindowSettings window;
    std::string content_security_policy;  ///< Sent with every HTML response.
    std::span<const EmbeddedFile> files;
    std::span<const IconImage> icons;
    /// The only addresses the page may hand to the system's browser, as the page writes them.
    std::vector<std::string> external_links;
    bool automation = false;  ///< Lets a WebDriver session drive the view (tests only).
};

/// The most bytes a member sent apart may carry: the shell decodes no more.
inline constexpr std::size_t max_byte_member_size = std::size_t{64} << 20;

/// A member of the argument object that reached the shell as bytes, apart from the JSON text.
struct ByteMember {
    std::string key;
    std::vector<std::uint8_t> bytes;
    /// The length sent when it was over max_byte_member_size, `bytes` then
    /// being left empty; 0 otherwise.
    std::size_t oversized_length = 0;
};

/// Answers a page call by command name, JSON argument text and the members that came as bytes (the handler
/// may move their bytes out); nullopt when the name is not one of its commands.
using CommandHandler = std::function<std::optional<CommandReply>(
    std::string_view command, std::string_view args_json, std::span<ByteMember> byte_members)>;

/// Told the files a save may write each time the save dialog opens (none)
/// and closes (none, or the chosen file and its companions).
using SaveTargetsListener = std::function<void(std::vector<std::string> targets)>;

/// Told the files the user chose in the open dialog (not a folder), each time
/// it opens (none) and closes (none, or the chosen files).
using OpenTargetsListener = std::function<void(std::vector<std::string> targets)>;

/// The window shell: one main window with a web view showing the embedded page.
class Shell {
public:
    /// A shell that will open the window described by `config`.
    explicit Shell(Config config) : m_config(std::move(config)) {}

    /// Lets the page open the folder picker ("dialog:open") and the save dialog ("dialog:save").
    void register_dialogs() { m_dialogs = true; }

    /// Sets the handler of the page's own commands.
    void register_command_handler(CommandHandler handler) { m_handler = std::move(handler); }

    /// Sets who learns which files the user chose in the save dialog.
    void register_save_targets_listener(SaveTargetsListener listener) {
        m_save_targets = std::move(listener);
    }

    /// Sets who learns which files the user chose in the open dialog.
    void register_open_targets_listener(OpenTargetsListener listener) {
        m_open_targets = std::move(listener);
    }

    /// Opens the main window and runs the event loop until it closes; fails when the window cannot start.
    Result<void> run();

    /// The configuration the shell was made with.
    Config const& config() const { return m_config; }
    /// Whether the dialogs were registered.
    bool dialogs_registered() const { return m_dialogs; }
    /// Answers one call the way the page sees it, for every name but the dialogs.
    CommandReply dispatch(std::string_view command, std::string_view args_json,
                          std::span<ByteMember> byte_members = {}) const;
    /// Passes the files a save may write on to the listener.
    void save_targets_chosen(std::vector<std::string> targets) const {
        if (m_save_targets) m_save_targets(std::move(targets));
    }

    /// Passes the files chosen in the open dialog on to the listener.
    void open_targets_chosen(std::vector<std::string> targets) const {
        if (m_open_targets) m_open_targets(std::move(targets));
    }

private:
    Config m_config;
    CommandHandler m_handler;
    SaveTargetsListener m_save_targets;
    OpenTargetsListener m_open_targets;
    bool m_dialogs = false;
};

}  // namespace quartalo::shell
