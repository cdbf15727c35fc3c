// The window shell on GTK 3 + WebKitGTK 4.1.

#include <brotli/decode.h>
#include <libsoup/soup.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"
#include "shell/dialog_language.h"
#include "shell/dialogs.h"
#include "shell/gobject_ptr.h"
#include "shell/link_gate.h"
#include "shell/message_language_posix.h"
#include "shell/print_gate.h"
#include "shell/reload_limit.h"
#include "shell/shell.h"
#include "shell/webkit_compat.h"

namespace quartalo::shell {

// The invoke wrapper the page finds as window.__QUARTALO__ (bridge.js,
// stored in the program when it is built).
extern char const bridge_script[];
// The notice shown once the page's process has died too often (stopped.html).
extern char const stopped_page[];

namespace {

constexpr char scheme[] = "app";
constexpr std::string_view origin = "app://localhost/";
constexpr char channel[] = "quartalo";

struct GBytesUnref {
    void operator()(GBytes* bytes) const noexcept { g_bytes_unref(bytes); }
};

struct ProxySettingsFree {
    void operator()(WebKitNetworkProxySettings* settings) const noexcept {
        webkit_network_proxy_settings_free(settings);
    }
};

struct MemoryPressureSettingsFree {
    void operator()(WebKitMemoryPressureSettings* settings) const noexcept {
        webkit_memory_pressure_settings_free(settings);
    }
};

struct GListOfPixbufs {
    GList* list = nullptr;
    ~GListOfPixbufs() { g_list_free_full(list, g_object_unref); }
};

// Added to the page's address when it is loaded again after its web process
// died, so that it tells the user the review must be redone.
constexpr char restarted_fragment[] = "#restarted";

// Where the notice of a page that keeps dying is shown: one of the program's
// own addresses, so that the navigation rules let it in.
constexpr char stopped_uri[] = "app://localhost/stopped.html";

/// What the signal handlers reach while the window is open.
struct Runtime {
    Shell const& shell;
    LinkGate links;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    ReloadLimit reloads;     ///< The page's reloads after its process died.
    PrintGate prints;        ///< Whether the page may open the print dialog now.
    guint reload_watch = 0;  ///< Fires when a reload has not begun showing the page in time.
    /// The page's language, as it last said: the print dialog's, which the page opens without options.
    DialogLanguage print_language = DialogLanguage::french;
};

// The direction GTK chose at start from the locale's own catalogue: widgets
// other than the page's dialogs keep it.
GtkTextDirection& start_direction() {
    static GtkTextDirection direction = GTK_TEXT_DIR_LTR;
    return direction;
}

/// While one lives, the dialogs GTK builds speak `language`: its texts from
/// GTK's catalogue in that language, its widgets laid out in its direction
/// (a widget with no direction of its own takes the default one, and GTK
/// builds a file chooser's rows and popovers long after the dialog).
class DialogScope {
public:
    explicit DialogScope(DialogLanguage language) : m_messages(dialog_words(language).code) {
        ++open_scopes();
        gtk_widget_set_default_direction(dialog_words(language).right_to_left ? GTK_TEXT_DIR_RTL
                                                                              : GTK_TEXT_DIR_LTR);
    }
    ~DialogScope() {
        if (--open_scopes() == 0) gtk_widget_set_default_direction(start_direction());
    }
    DialogScope(DialogScope const&) = delete;
    DialogScope& operator=(DialogScope const&) = delete;
    DialogScope(DialogScope&&) = delete;
    DialogScope& operator=(DialogScope&&) = delete;

private:
    static int& open_scopes() {
        static int count = 0;
        return count;
    }
    MessageLanguage m_messages;
};

// A web process killed while it starts is reported by no signal: the view
// would stay dead without a word. A reload that shows nothing after this long
// counts as one more death.
constexpr guint reload_patience_seconds = 30;

bool is_own_page(std::string_view uri) {
    return uri.substr(0, origin.size()) == origin;
}

void open_externally(Runtime& rt, char const* uri, bool user_gesture) {
    // Only the program's own links leave it, one per user action; a handler
    // missing on the system (bare machines, CI) is not worth a failure the
    // page could see.
    if (!uri || !user_gesture || !rt.links.may_open(uri)) return;
    GError* error = nullptr;
    gtk_show_uri_on_window(rt.window ? GTK_WINDOW(rt.window) : nullptr, uri, GDK_CURRENT_TIME, &error);
    GErrorPtr owned(error);
}

// ---- Embedded files -------------------------------------------------------

void finish_not_found(WebKitURISchemeRequest* request, char const* path) {
    GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: not found", path));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve_page_file(WebKitURISchemeRequest* request, gpointer data) {
    auto& rt = *static_cast<Runtime*>(data);
    Config const& config = rt.shell.config();
    char const* uri = webkit_uri_scheme_request_get_uri(request);
    char const* path = webkit_uri_scheme_request_get_path(request);
    if (!uri || !path || !is_own_page(uri)) {
        finish_not_found(request, uri ? uri : "");
        return;
    }
    std::string_view wanted = path;
    if (wanted == "/" || wanted.empty()) wanted = config.window.page;
    EmbeddedFile const* file = find_file(config.files, wanted);
    if (!file) {
        finish_not_found(request, path);
        return;
    }

    std::unique_ptr<guint8, GFree> plain(static_cast<guint8*>(g_malloc(file->size ? file->size : 1)));
    std::size_t plain_size = file->size;
    if (BrotliDecoderDecompress(file->compressed.size(), file->compressed.data(), &plain_size, plain.get()) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        plain_size != file->size) {
        GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "%s: damaged embedded file", path));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    std::unique_ptr<GBytes, GBytesUnref> bytes(g_bytes_new_take(plain.release(), plain_size));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(plain_size)));

    std::string const type(content_type_for(file->path));
    std::string const mime = type.substr(0, type.find(';'));
    webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    // The headers replace the response's own, so the content type goes in
    // again, or fetch() would see none.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    if (mime == "text/html")
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    config.content_security_policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// ---- Invoke channel -------------------------------------------------------

// A reply at least this long (a scan of a few thousand employees is over a
// megabyte of JSON) leaves its copies freed but kept by the allocator.
constexpr std::size_t large_reply_bytes = std::size_t{1} << 20;

// The C library keeps what the program freed for its next allocations; a
// large reply or a closed file dialog leaves megabytes of it that the
// window will not need again soon. Cheap at these moments, which come
// once per user action.
void give_back_freed_memory() {
    malloc_trim(0);
}

// Replies `{ ok, json }`, `json` the value's JSON text. Only one copy of a
// large reply lives while WebKit sends it: the command's own text goes as
// soon as the script string holds it.
void answer(WebKitScriptMessageReply* reply, JSCContext* context, CommandReply&& result) {
    bool const ok = result.has_value();
    GObjectPtr<JSCValue> json;
    bool large = false;
    {
        std::string const text = reply_json(std::move(result));
        large = text.size() >= large_reply_bytes;
        json = adopt(jsc_value_new_string(context, text.c_str()));
    }
    auto flag = adopt(jsc_value_new_boolean(context, ok));
    auto envelope = adopt(jsc_value_new_object(context, nullptr, nullptr));
    jsc_value_object_set_property(envelope.get(), "ok", flag.get());
    jsc_value_object_set_property(envelope.get(), "json", json.get());
    json.reset();
    webkit_script_message_reply_return_value(reply, envelope.get());
    if (large) give_back_freed_memory();
}

/// A dialog waiting for the user; it owns the page's pending reply.
struct PendingDialog {
    Runtime* rt = nullptr;
    compat::ReplyPtr reply;
    GObjectPtr<JSCContext> context;
    bool multiple = false;
    bool save = false;
    bool files = false;                   ///< An open dialog for files, not a folder.
    std::vector<std::string> companions;  ///< Of a save: the files the page will write beside the chosen one.
    DialogLanguage language = DialogLanguage::french;
    std::unique_ptr<DialogScope> scope;  ///< Until the user has answered, the question included.
};

void free_pending_dialog(gpointer data, GClosure*) {
    std::unique_ptr<PendingDialog> owned(static_cast<PendingDialog*>(data));
}

/// A save whose companions exist already, waiting for the user's word.
struct PendingReplace {
    Runtime* rt = nullptr;
    compat::ReplyPtr reply;
    GObjectPtr<JSCContext> context;
    std::vector<std::string> targets;  ///< The chosen file, then its companions.
    std::unique_ptr<DialogScope> scope;
};

void free_pending_replace(gpointer data, GClosure*) {
    std::unique_ptr<PendingReplace> owned(static_cast<PendingReplace*>(data));
}

// Grants the save only when the user agreed to replace the companions;
// otherwise the dialog counts as cancelled and nothing may be written.
void on_replace_response(GtkDialog* question, gint response, gpointer data) {
    auto& pending = *static_cast<PendingReplace*>(data);
    bool const agreed = response == GTK_RESPONSE_ACCEPT;
    if (agreed) pending.rt->shell.save_targets_chosen(pending.targets);
    if (pending.reply) {
        std::vector<std::string> const paths =
            agreed ? std::vector<std::string>{pending.targets.front()} : std::vector<std::string>{};
        answer(pending.reply.get(), pending.context.get(), dialog_answer_json(paths, false));
        pending.reply.reset();
    }
    gtk_widget_destroy(GTK_WIDGET(question));
}

// Asks before files the user did not pick, but the save would replace, are
// replaced; the file dialog asked for the chosen one only.
void ask_before_replacing(PendingDialog& pending, std::vector<std::string> targets,
                          std::vector<std::string> const& existing) {
    std::string const question = replace_companions_question(existing, pending.language);
    DialogWords const& words = dialog_words(pending.language);
    GtkWidget* dialog =
        gtk_message_dialog_new(pending.rt->window ? GTK_WINDOW(pending.rt->window) : nullptr,
                               static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(words.replace_title).c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), gtk_button_label(words.cancel).c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), gtk_button_label(words.replace).c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    auto waiting = std::make_unique<PendingReplace>();
    waiting->rt = pending.rt;
    waiting->reply = std::move(pending.reply);
    waiting->context = std::move(pending.context);
    waiting->targets = std::move(targets);
    waiting->scope = std::move(pending.scope);
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_replace_response), waiting.release(),
                          free_pending_replace, GConnectFlags{});
    gtk_widget_show(dialog);
}

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto& pending = *static_cast<PendingDialog*>(data);
    std::vector<std::string> paths;
    bool readable = true;
    // Escape, closing the window and the cancel button all mean "no choice".
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* n = names; n; n = n->next) {
            GCharPtr name(static_cast<char*>(n->data));
            GCharPtr utf8(g_filename_to_utf8(name.get(), -1, nullptr, nullptr, nullptr));
            if (utf8)
                paths.emplace_back(utf8.get());
            else
                readable = false;
        }
        g_slist_free(names);
    }
    // The save may write the chosen file and its companions, once each.
    if (pending.save && readable && paths.size() == 1) {
        std::vector<std::string> targets = save_targets(paths.front(), pending.companions);
        std::vector<std::string> const existing = existing_companions(targets);
        if (existing.empty())
            pending.rt->shell.save_targets_chosen(std::move(targets));
        else
            ask_before_replacing(pending, std::move(targets), existing);
    }
    // The files opened may be read once each.
    if (pending.files && readable) pending.rt->shell.open_targets_chosen(paths);
    if (pending.reply) {
        if (readable)
            answer(pending.reply.get(), pending.context.get(), dialog_answer_json(paths, pending.multiple));
        else
            answer(pending.reply.get(), pending.context.get(),
                   fail("Le nom du fichier choisi n'est pas lisible."));
        pending.reply.reset();
    }
    // The dialog holds the pending reply through this handler; it goes once
    // the emission is over.
    g_idle_add(
        [](gpointer d) -> gboolean {
            g_object_unref(d);
            give_back_freed_memory();
            return G_SOURCE_REMOVE;
        },
        dialog);
}

void show_dialog(GtkFileChooserNative* dialog, std::unique_ptr<PendingDialog> pending,
                 WebKitScriptMessageReply* reply, JSCContext* context) {
    pending->reply = compat::keep_reply(reply);
    pending->context = GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context)));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_dialog_response), pending.release(),
                          free_pending_dialog, GConnectFlags{});
    // Shown without a nested main loop: the page's other calls keep being
    // answered one after another while the user chooses.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void set_start_folder(GtkFileChooser* chooser, std::string const& default_path) {
    GCharPtr folder;
    if (!default_path.empty() && g_path_is_absolute(default_path.c_str())) {
        if (g_file_test(default_path.c_str(), G_FILE_TEST_IS_DIR))
            folder.reset(g_strdup(default_path.c_str()));
        else
            folder.reset(g_path_get_dirname(default_path.c_str()));
    }
    // Without a start folder GTK opens on "Recent", where nothing can be chosen.
    if (!folder || !g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) folder.reset(g_strdup(g_get_home_dir()));
    gtk_file_chooser_set_current_folder(chooser, folder.get());
}

void open_dialog(Runtime& rt, std::string_view args, WebKitScriptMessageReply* reply, JSCContext* context) {
    rt.shell.open_targets_chosen({});
    auto options = decode_open_options(args);
    if (!options) {
        answer(reply, context, options.failure());
        return;
    }
    auto const action =
        options->directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    DialogWords const& words = dialog_words(options->language);
    // Before the chooser is made: GTK builds its widgets and texts with it.
    auto scope = std::make_unique<DialogScope>(options->language);
    std::string const title = options->title.empty() ? std::string(words.open_title) : options->title;
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), GTK_WINDOW(rt.window), action,
                                    gtk_button_label(options->directory ? words.choose : words.open).c_str(),
                                    gtk_button_label(words.cancel).c_str());
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options->multiple);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    set_start_folder(chooser, options->default_path);
    auto pending = std::make_unique<PendingDialog>();
    pending->rt = &rt;
    pending->multiple = options->multiple;
    pending->files = !options->directory;
    pending->language = options->language;
    pending->scope = std::move(scope);
    show_dialog(dialog, std::move(pending), reply, context);
}

void save_dialog(Runtime& rt, std::string_view args, WebKitScriptMessageReply* reply, JSCContext* context) {
    // Whatever an earlier dialog allowed ends when a new one opens.
    rt.shell.save_targets_chosen({});
    auto options = decode_save_options(args);
    if (!options) {
        answer(reply, context, options.failure());
        return;
    }
    DialogWords const& words = dialog_words(options->language);
    auto scope = std::make_unique<DialogScope>(options->language);
    std::string const title = options->title.empty() ? std::string(words.save_title) : options->title;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title.c_str(), GTK_WINDOW(rt.window), GTK_FILE_CHOOSER_ACTION_SAVE,
        gtk_button_label(words.save).c_str(), gtk_button_label(words.cancel).c_str());
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    set_start_folder(chooser, options->default_path);
    if (!options->default_path.empty()) {
        GCharPtr name(g_path_get_basename(options->default_path.c_str()));
        if (!g_file_test(options->default_path.c_str(), G_FILE_TEST_IS_DIR))
            gtk_file_chooser_set_current_name(chooser, name.get());
    }
    for (auto const& f : options->filters) {
        GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (auto const& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
    auto pending = std::make_unique<PendingDialog>();
    pending->rt = &rt;
    pending->save = true;
    pending->companions = std::move(options->companions);
    pending->language = options->language;
    pending->scope = std::move(scope);
    show_dialog(dialog, std::move(pending), reply, context);
}

struct StrvFree {
    void operator()(char** strv) const noexcept { g_strfreev(strv); }
};

// The byte members the wrapper sent apart, Base64 text by key, decoded
// straight into the buffers the command will write from.
bool read_byte_members(JSCValue* bytes, std::vector<ByteMember>& out) {
    if (!bytes || jsc_value_is_undefined(bytes)) return true;
    if (!jsc_value_is_object(bytes)) return false;
    std::unique_ptr<char*, StrvFree> keys(jsc_value_object_enumerate_properties(bytes));
    for (char** key = keys.get(); key && *key; ++key) {
        auto value = adopt(jsc_value_object_get_property(bytes, *key));
        if (!jsc_value_is_string(value.get())) return false;
        GCharPtr text(jsc_value_to_string(value.get()));
        std::size_t const length = text ? std::strlen(text.get()) : 0;
        ByteMember member{*key, {}, 0};
        // Four Base64 characters carry three bytes: a member longer than
        // the bound is refused without being decoded.
        if (length / 4 * 3 > max_byte_member_size + 3) {
            member.oversized_length = length / 4 * 3;
            out.push_back(std::move(member));
            continue;
        }
        member.bytes.resize(length / 4 * 3 + 3);
        gint state = 0;
        guint saved = 0;
        member.bytes.resize(g_base64_decode_step(text.get(), length, member.bytes.data(), &state, &saved));
        out.push_back(std::move(member));
    }
    return true;
}

// The whole text of a JavaScript string, NUL characters included: the C
// string form would end at the first one, and "write_file_bytes\0" would
// pass for a command name.
std::optional<std::string> whole_string(JSCValue* value) {
    if (!jsc_value_is_string(value)) return std::nullopt;
    std::unique_ptr<GBytes, GBytesUnref> bytes(jsc_value_to_string_as_bytes(value));
    if (!bytes) return std::nullopt;
    gsize size = 0;
    auto const* data = static_cast<char const*>(g_bytes_get_data(bytes.get(), &size));
    return std::string(data ? data : "", size);
}

gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                   gpointer data) {
    auto& rt = *static_cast<Runtime*>(data);
    JSCContext* context = jsc_value_get_context(message);
    std::optional<std::string> command;
    std::optional<std::string> args_text;
    std::vector<ByteMember> byte_members;
    bool valid = false;
    if (jsc_value_is_object(message)) {
        auto cmd_value = adopt(jsc_value_object_get_property(message, "cmd"));
        auto args_value = adopt(jsc_value_object_get_property(message, "args"));
        auto bytes_value = adopt(jsc_value_object_get_property(message, "bytes"));
        command = whole_string(cmd_value.get());
        args_text = whole_string(args_value.get());
        valid = command && args_text && read_byte_members(bytes_value.get(), byte_members);
    }
    if (!valid) {
        answer(reply, context, fail("invalid invoke message"));
        return TRUE;
    }
    std::string_view const args = *args_text;
    std::string_view const name = *command;
    if (rt.shell.dialogs_registered() && name == "dialog:open") {
        open_dialog(rt, args, reply, context);
        return TRUE;
    }
    if (rt.shell.dialogs_registered() && name == "dialog:save") {
        save_dialog(rt, args, reply, context);
        return TRUE;
    }
    if (rt.shell.dialogs_registered() && name == "dialog:language") {
        auto language = decode_language_call(args);
        if (!language) {
            answer(reply, context, language.failure());
            return TRUE;
        }
        rt.print_language = *language;
        answer(reply, context, CommandReply(std::string("null")));
        return TRUE;
    }
    answer(reply, context, rt.shell.dispatch(name, args, byte_members));
    return TRUE;
}

// ---- Navigation, new windows, menus, downloads ----------------------------

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto& rt = *static_cast<Runtime*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            char const* uri = compat::decision_uri(decision);
            if (uri && is_own_page(uri)) return FALSE;
            // The view shows the program's own pages and nothing else.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            open_externally(rt, compat::decision_uri(decision), compat::decision_by_user(decision));
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            // Anything the view cannot show would become a download.
            if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

// window.open() and the "open in new window" menu items come here, not to
// decide-policy.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    open_externally(*static_cast<Runtime*>(data), compat::action_uri(action),
                    action && webkit_navigation_action_is_user_gesture(action));
    return nullptr;
}

// A click, a touch or an activating key in the page lets one known link
// leave. These come from the display only: script in the page cannot make them.
// The same actions, and Ctrl+P, may start the page's own print action.
gboolean on_user_input(GtkWidget*, GdkEvent* event, gpointer data) {
    auto& rt = *static_cast<Runtime*>(data);
    gint64 const now = g_get_monotonic_time();
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_TOUCH_BEGIN) {
        rt.links.user_acted();
        rt.prints.user_acted(now);
    } else if (event->type == GDK_KEY_PRESS) {
        switch (event->key.keyval) {
            case GDK_KEY_Return:
            case GDK_KEY_KP_Enter:
            case GDK_KEY_ISO_Enter:
            case GDK_KEY_space:
                rt.links.user_acted();
                rt.prints.user_acted(now);
                break;
            case GDK_KEY_p:
            case GDK_KEY_P:
                if ((event->key.state & GDK_CONTROL_MASK) != 0) rt.prints.user_acted(now);
                break;
            default:
                break;
        }
    }
    return FALSE;
}

// ---- Printing -------------------------------------------------------------

// Tells the page that printing is over, whatever became of it: WebKit says
// nothing to the page when the dialog is cancelled, and the page would wait
// for the end of a print that never began. A failure comes with the
// system's text for the page to show.
void tell_page_print_ended(WebKitWebView* view, char const* failure) {
    std::string script;
    if (failure) {
        std::string detail;
        base::append_json_string(detail, failure);
        script =
            "window.dispatchEvent(new CustomEvent('quartalo-print-failed', { detail: " + detail + " }));";
    }
    script += "window.dispatchEvent(new Event('afterprint'));";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    tell_page_print_ended(static_cast<Runtime*>(data)->view, error && error->message ? error->message : "");
}

void on_print_finished(WebKitPrintOperation* operation, gpointer data) {
    // A failure has already been told, with its text.
    if (g_object_get_data(G_OBJECT(operation), "quartalo-failed")) return;
    tell_page_print_ended(static_cast<Runtime*>(data)->view, nullptr);
}

void mark_print_failed(WebKitPrintOperation* operation, GError*, gpointer) {
    g_object_set_data(G_OBJECT(operation), "quartalo-failed", GINT_TO_POINTER(1));
}

// window.print() comes here. Only the page's own print action, started by
// the user, opens the dialog; the dialog is run here rather than by WebKit
// so that its end, cancelled or failed, reaches the page.
gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
    auto& rt = *static_cast<Runtime*>(data);
    if (!rt.prints.may_print(g_get_monotonic_time())) {
        tell_page_print_ended(view, nullptr);
        return TRUE;
    }
    g_signal_connect(operation, "failed", G_CALLBACK(mark_print_failed), nullptr);
    g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), &rt);
    g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), &rt);
    // The operation lives until printing ends, which may be after this returns.
    g_object_ref(operation);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* op, gpointer) {
                         g_idle_add(
                             [](gpointer o) -> gboolean {
                                 g_object_unref(o);
                                 return G_SOURCE_REMOVE;
                             },
                             op);
                     }),
                     nullptr);
    WebKitPrintOperationResponse response = WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL;
    {
        // The dialog is built and run within the call: its language ends with it.
        DialogScope const scope(rt.print_language);
        response = webkit_print_operation_run_dialog(operation, rt.window ? GTK_WINDOW(rt.window) : nullptr);
    }
    if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) tell_page_print_ended(view, nullptr);
    return TRUE;
}

void page_died(Runtime& rt);

gboolean on_reload_stalled(gpointer data) {
    auto& rt = *static_cast<Runtime*>(data);
    rt.reload_watch = 0;
    page_died(rt);
    return G_SOURCE_REMOVE;
}

void stop_reload_watch(Runtime& rt) {
    if (rt.reload_watch != 0) g_source_remove(rt.reload_watch);
    rt.reload_watch = 0;
}

// The page's content has begun to arrive: its process is alive.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED)
        stop_reload_watch(*static_cast<Runtime*>(data));
}

// A web process that crashed or ran out of memory leaves a dead view; the
// page is loaded again and says that the review has to be redone.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    page_died(*static_cast<Runtime*>(data));
}

void page_died(Runtime& rt) {
    WebKitWebView* view = rt.view;
    stop_reload_watch(rt);
    // The page that chose where to save is gone with its process.
    rt.shell.save_targets_chosen({});
    // A page that dies again and again is not loaded forever: the window
    // then says so, and how to start again, instead of staying blank.
    if (!rt.reloads.may_reload(g_get_monotonic_time())) {
        webkit_web_view_load_html(view, stopped_page, stopped_uri);
        return;
    }
    std::string const uri = std::string(origin) + rt.shell.config().window.page + restarted_fragment;
    webkit_web_view_load_uri(view, uri.c_str());
    rt.reload_watch = g_timeout_add_seconds(reload_patience_seconds, on_reload_stalled, &rt);
}

// Keeps the editing entries (copy, paste, spelling) and drops navigation,
// reload, inspection and link handling.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    std::vector<WebKitContextMenuItem*> drop;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(l->data);
        switch (webkit_context_menu_item_get_stock_action(item)) {
            case WEBKIT_CONTEXT_MENU_ACTION_COPY:
            case WEBKIT_CONTEXT_MENU_ACTION_CUT:
            case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
            case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
            case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
            case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
            case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
            case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
            case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
            case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
            case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
                break;
            default:
                drop.push_back(item);
        }
    }
    for (auto* item : drop) webkit_context_menu_remove(menu, item);
    return webkit_context_menu_get_n_items(menu) == 0;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    webkit_download_cancel(download);
}

void on_close(WebKitWebView*, gpointer data) {
    auto& rt = *static_cast<Runtime*>(data);
    if (rt.window) gtk_widget_destroy(rt.window);
}

// ---- Automation (end-to-end tests) ----------------------------------------

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Runtime*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto& rt = *static_cast<Runtime*>(data);
    Identity const& id = rt.shell.config().identity;
    guint64 parts[3] = {0, 0, 0};
    char const* at = id.version.c_str();
    for (auto& part : parts) {
        char* end = nullptr;
        part = g_ascii_strtoull(at, &end, 10);
        at = (end && *end == '.') ? end + 1 : end;
    }
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, id.name.c_str());
    webkit_application_info_set_version(info, static_cast<guint64>(parts[0]), static_cast<guint64>(parts[1]),
                                        static_cast<guint64>(parts[2]));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

// ---- Window ---------------------------------------------------------------

void set_icons(GtkWindow* window, std::span<const IconImage> icons) {
    GListOfPixbufs pixbufs;
    for (auto const& icon : icons) {
        auto loader = adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
        if (!loader) continue;
        bool ok = gdk_pixbuf_loader_write(loader.get(), icon.png.data(), icon.png.size(), nullptr);
        ok = gdk_pixbuf_loader_close(loader.get(), nullptr) && ok;
        GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
        if (pixbuf) pixbufs.list = g_list_append(pixbufs.list, g_object_ref(pixbuf));
    }
    if (pixbufs.list) gtk_window_set_icon_list(window, pixbufs.list);
}

// Both the window and the view draw something before the page's first frame:
// GTK's theme colour, then the view's white. Giving both the page's own
// background keeps the window one colour from the moment it shows.
void set_background(GtkWidget* window, WebKitWebView* view, std::string const& colour) {
    GdkRGBA rgba{};
    if (colour.empty() || !gdk_rgba_parse(&rgba, colour.c_str())) return;
    webkit_web_view_set_background_color(view, &rgba);
    auto provider = adopt(gtk_css_provider_new());
    std::string const css = "window { background-color: " + colour + "; }";
    if (!gtk_css_provider_load_from_data(provider.get(), css.c_str(), static_cast<gssize>(css.size()),
                                         nullptr))
        return;
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// A loopback port that is bound and never listened on: a connection to it
// is refused at once, and no other program can take it while it is held.
GObjectPtr<GSocket> hold_closed_port(guint16& port) {
    GObjectPtr<GSocket> socket(
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr));
    if (!socket) return {};
    auto loopback = adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto address = adopt(g_inet_socket_address_new(loopback.get(), 0));
    if (!g_socket_bind(socket.get(), address.get(), FALSE, nullptr)) return {};
    auto bound = adopt(g_socket_get_local_address(socket.get(), nullptr));
    if (!bound) return {};
    port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
    return socket;
}

// JavaScriptCore lets a page's heap reach 32 MB before it first collects it
// in full, and the page makes garbage fast: each change of year derives and
// checks every line again, megabytes of short-lived objects. On a review of
// 2,000 employees the web process reached 420 MB after a dozen changes of
// year; collecting from 8 MB on keeps it under about 320 MB, at no cost in
// the time of a keystroke or a change of year (tests/shell/window.bench.mjs
// --review). The engine reads its options from the environment, which the
// web process inherits; a value already set (a developer measuring) is left
// alone.
constexpr char script_heap_option[] = "JSC_largeHeapSize";
constexpr char script_heap_bytes[] = "8388608";

// What the web process may use before it lets go of what it can rebuild.
// WebKit's own limit is 3 GB, and below it some of what it keeps is never
// given back: each change of the page's language leaves a megabyte or more
// that it holds until it is told memory is short (about 290 MB more after
// 320 switches). Past the conservative share (120 MB, as WebKit measures
// its footprint) it drops its caches; past the strict share (240 MB) it
// also collects the script heap at once and discards compiled code, which
// is what takes that memory back. A review of 2,000 employees works below
// the strict share, and 320 switches of language stay under 160 MB of
// anonymous memory (tests/shell/window.bench.mjs prints each step's
// figures). The web process is never killed for its memory: the user's
// review lives in it.
constexpr guint web_memory_limit_mb = 400;
constexpr double web_memory_conservative = 0.3;
constexpr double web_memory_strict = 0.6;
constexpr double web_memory_poll_seconds = 5;

std::unique_ptr<WebKitMemoryPressureSettings, MemoryPressureSettingsFree> web_memory_pressure() {
    std::unique_ptr<WebKitMemoryPressureSettings, MemoryPressureSettingsFree> settings(
        webkit_memory_pressure_settings_new());
    webkit_memory_pressure_settings_set_memory_limit(settings.get(), web_memory_limit_mb);
    // The conservative share must stay under the strict one, which is set first.
    webkit_memory_pressure_settings_set_strict_threshold(settings.get(), web_memory_strict);
    webkit_memory_pressure_settings_set_conservative_threshold(settings.get(), web_memory_conservative);
    webkit_memory_pressure_settings_set_poll_interval(settings.get(), web_memory_poll_seconds);
    return settings;
}

std::string storage_folder(char const* base, std::string const& identifier) {
    GCharPtr path(g_build_filename(base, identifier.c_str(), nullptr));
    return path.get();
}

}  // namespace

Result<void> Shell::run() {
    // The program name becomes the window's class, which the desktop entry
    // matches; it must be set before GTK opens the display.
    g_set_prgname(m_config.identity.identifier.c_str());
    g_set_application_name(m_config.identity.name.c_str());
    // With either of these set, WebKit opens the page to any local account
    // (listing it, running script in it). Only a test driver, which asks for
    // automation, needs them.
    if (!m_config.automation) {
        g_unsetenv("WEBKIT_INSPECTOR_SERVER");
        g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    }
    g_setenv(script_heap_option, script_heap_bytes, FALSE);
    // Before any thread starts; GTK then leaves the locale as it was set here.
    prepare_message_language();
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
        char const* display = std::getenv("DISPLAY");
        if (!display || !*display) return fail("impossible d'ouvrir l'affichage (DISPLAY n'est pas défini)");
        return fail(std::string("impossible d'ouvrir l'affichage ") + display);
    }
    // The file dialogs would list every chosen folder and pack in the
    // desktop's recent files; the program keeps nothing but the language.
    g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
    start_direction() = gtk_widget_get_default_direction();

    Runtime rt{*this, LinkGate(m_config.external_links), nullptr, nullptr, {}, {}, 0};

    // Storage lives under the identifier, not the executable's name, so that
    // the chosen language survives a renamed or moved program.
    std::string const data_dir = storage_folder(g_get_user_data_dir(), m_config.identity.identifier);
    std::string const cache_dir = storage_folder(g_get_user_cache_dir(), m_config.identity.identifier);
    auto data_manager = adopt(webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
    if (!data_manager) return fail("impossible de créer le stockage de la vue web");
    // The page's security policy does not cover connection hints (preconnect,
    // DNS prefetch): every request the web view would send goes to a closed
    // local port instead, so nothing leaves the machine, not even a name lookup.
    guint16 closed_port = 0;
    GObjectPtr<GSocket> const closed = hold_closed_port(closed_port);
    if (!closed) return fail("impossible de fermer l'accès au réseau de la vue web");
    std::string const proxy_uri = "http://127.0.0.1:" + std::to_string(closed_port);
    std::unique_ptr<WebKitNetworkProxySettings, ProxySettingsFree> proxy(
        webkit_network_proxy_settings_new(proxy_uri.c_str(), nullptr));
    webkit_website_data_manager_set_network_proxy_settings(data_manager.get(),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy.get());
    auto const memory_pressure = web_memory_pressure();
    auto context = adopt(
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager.get(),
                                        "memory-pressure-settings", memory_pressure.get(), nullptr)));
    if (!context) return fail("impossible de créer le contexte de la vue web");

    // The page runs in WebKit's sandbox (its own mount and network
    // namespaces, a system call filter); it must be on before the first view.
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
    webkit_web_context_register_uri_scheme(context.get(), scheme, serve_page_file, &rt, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    g_signal_connect(context.get(), "download-started", G_CALLBACK(on_download_started), nullptr);
    if (m_config.automation) {
        webkit_web_context_set_automation_allowed(context.get(), TRUE);
        g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started), &rt);
    }

    auto content = adopt(webkit_user_content_manager_new());
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), channel,
                                                                                nullptr))
        return fail("impossible d'ouvrir le canal de commandes");
    g_signal_connect(content.get(), "script-message-with-reply-received::quartalo", G_CALLBACK(on_invoke),
                     &rt);
    std::string const own_pages = std::string(origin) + "*";
    char const* allow[] = {own_pages.c_str(), nullptr};
    WebKitUserScript* bridge =
        webkit_user_script_new(bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content.get(), bridge);
    webkit_user_script_unref(bridge);

    auto settings = adopt(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
    // The page is forms and a table: nothing in it needs the GPU. Drawn on
    // the processor, the web process has no OpenGL context and no layer
    // textures (about 110 MB less on a review of 2,000 employees), and under
    // Xvfb, where that OpenGL is llvmpipe drawing on the processor anyway, a
    // keystroke costs it 12 to 20 ms of processor time instead of 85 to 100:
    // on a 2-core machine keystrokes and changes of year paint sooner.
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // The widget is floating until the window takes it.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager", content.get(), "settings",
        settings.get(), "is-controlled-by-automation", m_config.automation ? TRUE : FALSE, nullptr));
    if (!view) return fail("impossible de créer la vue web");
    rt.view = view;
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &rt);
    g_signal_connect(view, "create", G_CALLBACK(on_create), &rt);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), &rt);
    g_signal_connect(view, "close", G_CALLBACK(on_close), &rt);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &rt);
    g_signal_connect(view, "print", G_CALLBACK(on_print), &rt);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &rt);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_user_input), &rt);
    g_signal_connect(view, "key-press-event", G_CALLBACK(on_user_input), &rt);
    g_signal_connect(view, "touch-event", G_CALLBACK(on_user_input), &rt);

    WindowSettings const& ws = m_config.window;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    rt.window = window;
    gtk_window_set_title(GTK_WINDOW(window), ws.title.c_str());
    gtk_window_set_role(GTK_WINDOW(window), ws.label.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), ws.width, ws.height);
    GdkGeometry geometry{};
    geometry.min_width = ws.min_width;
    geometry.min_height = ws.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(window), ws.resizable);
    set_icons(GTK_WINDOW(window), m_config.icons);
    set_background(window, view, ws.background);
    // The window keeps its direction while a dialog in another one is open.
    gtk_widget_set_direction(window, start_direction());
    gtk_widget_set_direction(GTK_WIDGET(view), start_direction());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    std::string const start = std::string(origin) + ws.page;
    webkit_web_view_load_uri(view, start.c_str());
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));

    gtk_main();
    stop_reload_watch(rt);
    rt.window = nullptr;
    rt.view = nullptr;
    return {};
}

}  // namespace quartalo::shell
