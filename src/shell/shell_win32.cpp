// The window shell on Windows: a Win32 window holding a WebView2 view.

// winsock2.h before windows.h, which would bring the older winsock.
#include <winsock2.h>
// Then windows.h, which the headers below need.
#include <windows.h>
// The headers below need windows.h.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
// WebView2.h needs the COM headers.
#include <WebView2.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"
#include "base/win32_text.h"
#include "shell/com_win32.h"
#include "shell/dialogs.h"
#include "shell/dialogs_win32.h"
#include "shell/link_gate.h"
#include "shell/page_request_win32.h"
#include "shell/print_gate.h"
#include "shell/reload_limit.h"
#include "shell/shell.h"
#include "shell/start_failure_win32.h"
#include "shell/user_input_win32.h"
#include "shell/web_message_win32.h"
#include "shell/webview_loader_win32.h"

namespace quartalo::shell {

extern char const stopped_page[];

namespace {

using win32::ComRef;
using win32::CoString;
using win32::make_callback;

constexpr wchar_t window_class[] = L"com.nembra.quartalo.window";
// The runtime version of the pinned SDK package (1.0.2903.40): older
// runtimes lack what the program asks of them.
constexpr wchar_t target_runtime_version[] = L"131.0.2903.40";
constexpr UINT dialog_message = WM_APP + 1;
constexpr UINT user_acted_message = WM_APP + 2;  ///< WPARAM: the input's tick count.
constexpr WORD icon_resource = 1;

// Added to the page's address when it is loaded again after its process
// died, so that it tells the user the review must be redone.
constexpr char restarted_fragment[] = "#restarted";

/// What a newly made view shows.
enum class FirstPage { page, restarted, stopped };

/// Microseconds of a clock that only goes forward, as the limits count them.
std::int64_t monotonic_now() {
    return static_cast<std::int64_t>(::GetTickCount64()) * 1000;
}

std::wstring wide(std::string_view text) {
    return base::win32::wide_path(text).value_or(std::wstring());
}

std::string narrow(std::wstring_view text) {
    return base::win32::utf8_of(text);
}

std::string hresult_text(HRESULT result) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(result));
    return buffer;
}

/// A dialog the page asked for, shown once the event that carried it is over:
/// a modal loop inside a WebView2 event handler is not allowed.
struct PendingDialog {
    std::uint64_t id = 0;
    bool multiple = false;
    bool files = false;  ///< An open dialog for files, not a folder.
    std::vector<std::string> companions;
    DialogLanguage language = DialogLanguage::french;  ///< Of the question that may follow a save.
    win32::NativeFileDialog dialog;
};

/// A loopback port that is bound and never listened on: every connection
/// the browser would make goes there as to a proxy, and is refused at once.
class ClosedPort {
public:
    ClosedPort() {
        WSADATA data{};
        m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        if (!m_started) return;
        m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (m_socket == INVALID_SOCKET) return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ClosedPort(ClosedPort const&) = delete;
    ClosedPort& operator=(ClosedPort const&) = delete;
    ~ClosedPort() {
        if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
        if (m_started) ::WSACleanup();
    }
    unsigned port() const { return m_port; }

private:
    bool m_started = false;
    SOCKET m_socket = INVALID_SOCKET;
    unsigned m_port = 0;
};

/// COM for this thread, apartment-threaded as the dialogs and WebView2 need.
class ComApartment {
public:
    ComApartment() : m_ready(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComApartment(ComApartment const&) = delete;
    ComApartment& operator=(ComApartment const&) = delete;
    ~ComApartment() {
        if (m_ready) ::CoUninitialize();
    }
    bool ready() const { return m_ready; }

private:
    bool m_ready;
};

/// What the window procedure and the event handlers reach while the window is open.
struct Runtime {
    Runtime(Shell const& owner, win32::WebViewLoader found, std::wstring folder,
            std::wstring browser_arguments)
        : shell(owner),
          links(owner.config().external_links),
          loader(found),
          storage(std::move(folder)),
          arguments(std::move(browser_arguments)) {}

    Shell const& shell;
    LinkGate links;
    win32::WebViewLoader loader;
    std::wstring storage;
    std::wstring arguments;
    HWND window = nullptr;
    ComRef<ICoreWebView2Environment> environment;
    ComRef<ICoreWebView2Controller> controller;
    ComRef<ICoreWebView2> view;
    ReloadLimit reloads;   ///< The page's reloads after its process died.
    PrintGate prints;      ///< Whether the page may open the print dialog now.
    bool stopped = false;  ///< The page died too often: the notice is shown instead.
    std::deque<PendingDialog> dialogs;
    std::optional<std::string> failure;  ///< Why the view could not be made, once it is known.
    FirstPage first_page = FirstPage::page;
};

void end_with_failure(Runtime& rt, std::string text) {
    if (!rt.failure) rt.failure = std::move(text);
    if (rt.window) ::DestroyWindow(rt.window);
}

void post_reply(Runtime& rt, std::uint64_t id, CommandReply&& reply) {
    if (!rt.view) return;
    std::wstring const json = wide(win32::web_reply_json(id, std::move(reply)));
    rt.view->PostWebMessageAsJson(json.c_str());
}

void fit_view(Runtime& rt) {
    if (!rt.controller || !rt.window) return;
    RECT bounds{};
    ::GetClientRect(rt.window, &bounds);
    rt.controller->put_Bounds(bounds);
}

void load_page(Runtime& rt, FirstPage which) {
    std::string uri;
    if (which == FirstPage::stopped) {
        uri = win32::stopped_page_uri;
    } else {
        uri = std::string(win32::page_origin) + rt.shell.config().window.page;
        if (which == FirstPage::restarted) uri += restarted_fragment;
    }
    rt.view->Navigate(wide(uri).c_str());
}

// ---- Requests, navigation, new windows -------------------------------------

HRESULT on_resource_requested(Runtime& rt, ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComRef<ICoreWebView2WebResourceRequest> request;
    CoString uri;
    if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(uri.put()))) return S_OK;
    std::string const address = narrow(uri.view());
    win32::PageAnswer const answer = rt.stopped && address == win32::stopped_page_uri
                                         ? win32::stopped_page_answer(stopped_page)
                                         : win32::answer_page_request(rt.shell.config(), address);
    ComRef<IStream> body;
    if (!answer.body.empty())
        body = ComRef<IStream>::adopt(
            ::SHCreateMemStream(answer.body.data(), static_cast<UINT>(answer.body.size())));
    ComRef<ICoreWebView2WebResourceResponse> response;
    if (SUCCEEDED(rt.environment->CreateWebResourceResponse(
            body.get(), answer.status, wide(answer.reason).c_str(), wide(win32::header_text(answer)).c_str(),
            response.put())))
        args->put_Response(response.get());
    return S_OK;
}

HRESULT on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
    CoString uri;
    // The view shows the program's own pages and nothing else.
    if (FAILED(args->get_Uri(uri.put())) || !win32::is_own_page(narrow(uri.view()))) args->put_Cancel(TRUE);
    return S_OK;
}

HRESULT on_new_window(Runtime& rt, ICoreWebView2NewWindowRequestedEventArgs* args) {
    args->put_Handled(TRUE);  // no window is ever made
    BOOL by_user = FALSE;
    CoString uri;
    if (FAILED(args->get_IsUserInitiated(&by_user)) || FAILED(args->get_Uri(uri.put()))) return S_OK;
    // Only the program's own links leave it, one per user action.
    if (by_user) rt.links.user_acted();
    if (rt.links.may_open(narrow(uri.view())))
        ::ShellExecuteW(rt.window, L"open", std::wstring(uri.view()).c_str(), nullptr, nullptr,
                        SW_SHOWNORMAL);
    return S_OK;
}

HRESULT on_process_failed(Runtime& rt, ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
    if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
    bool const page_died = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED ||
                           kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
    bool const browser_died = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
    if (!page_died && !browser_died) return S_OK;
    // The page that chose where to save is gone with its process.
    rt.shell.save_targets_chosen({});
    rt.shell.open_targets_chosen({});
    // A page that dies again and again is not loaded forever: the window
    // then says so, and how to start again, instead of staying blank.
    FirstPage const next = rt.reloads.may_reload(monotonic_now()) ? FirstPage::restarted : FirstPage::stopped;
    rt.stopped = next == FirstPage::stopped;
    if (page_died) {
        load_page(rt, next);
        return S_OK;
    }
    // The browser process took the view with it: a new one is made.
    rt.first_page = next;
    ::PostMessageW(rt.window, WM_APP, 0, 0);
    return S_OK;
}

// Keeps the editing entries of the context menu (copy, paste, spelling)
// and drops navigation, reload, saving, printing and inspection.
HRESULT on_context_menu(ICoreWebView2ContextMenuRequestedEventArgs* args) {
    ComRef<ICoreWebView2ContextMenuItemCollection> items;
    if (FAILED(args->get_MenuItems(items.put()))) return S_OK;
    static constexpr std::wstring_view kept[] = {L"copy",      L"cut",  L"paste", L"pasteAndMatchStyle",
                                                 L"selectAll", L"undo", L"redo",  L"emoji",
                                                 L"spellCheck"};
    UINT32 count = 0;
    items->get_Count(&count);
    for (UINT32 i = count; i-- > 0;) {
        ComRef<ICoreWebView2ContextMenuItem> item;
        CoString name;
        if (FAILED(items->GetValueAtIndex(i, item.put())) || FAILED(item->get_Name(name.put()))) continue;
        bool keep = false;
        for (auto const& k : kept) keep = keep || name.view() == k;
        if (!keep) items->RemoveValueAtIndex(i);
    }
    items->get_Count(&count);
    if (count == 0) args->put_Handled(TRUE);
    return S_OK;
}

// ---- The page's calls --------------------------------------------------------

void queue_dialog(Runtime& rt, win32::WebCall const& call, bool save) {
    PendingDialog pending;
    pending.id = call.id;
    if (save) {
        // Whatever an earlier dialog allowed ends when a new one opens.
        rt.shell.save_targets_chosen({});
        auto options = decode_save_options(call.args_json);
        if (!options) {
            post_reply(rt, call.id, options.failure());
            return;
        }
        pending.companions = std::move(options->companions);
        pending.language = options->language;
        pending.dialog = win32::native_save_dialog(*options);
    } else {
        rt.shell.open_targets_chosen({});
        auto options = decode_open_options(call.args_json);
        if (!options) {
            post_reply(rt, call.id, options.failure());
            return;
        }
        pending.multiple = options->multiple;
        pending.files = !options->directory;
        pending.dialog = win32::native_open_dialog(*options);
    }
    rt.dialogs.push_back(std::move(pending));
    ::PostMessageW(rt.window, dialog_message, 0, 0);
}

void show_next_dialog(Runtime& rt) {
    if (rt.dialogs.empty()) return;
    PendingDialog pending = std::move(rt.dialogs.front());
    rt.dialogs.pop_front();
    auto const paths = win32::show_file_dialog(rt.window, pending.dialog);
    if (!paths) {
        post_reply(rt, pending.id, fail("La fenêtre de choix de fichier n'a pas pu s'ouvrir."));
        return;
    }
    // The save may write the chosen file and its companions, once each. The
    // file dialog asked before replacing the chosen file only: companions
    // that exist already are replaced on the user's word, and a "no" counts
    // as a cancelled dialog.
    if (pending.dialog.save && paths->size() == 1) {
        std::vector<std::string> targets = save_targets(paths->front(), pending.companions);
        std::vector<std::string> const existing = existing_companions(targets);
        if (!existing.empty() &&
            !win32::ask_before_replacing(rt.window, win32::replace_question(existing, pending.language))) {
            post_reply(rt, pending.id, dialog_answer_json({}, pending.multiple));
            return;
        }
        rt.shell.save_targets_chosen(std::move(targets));
    }
    // The files opened may be read once each.
    if (pending.files) rt.shell.open_targets_chosen(*paths);
    post_reply(rt, pending.id, dialog_answer_json(*paths, pending.multiple));
}

// ---- Printing -------------------------------------------------------------------

// Tells the page that printing is over, whatever became of it: the page
// waits for the end of a print that may never have begun. A failure comes
// with its text for the page to show.
void tell_page_print_ended(Runtime& rt, std::optional<std::string> const& failure) {
    if (!rt.view) return;
    std::string script;
    if (failure) {
        std::string detail;
        base::append_json_string(detail, *failure);
        script =
            "window.dispatchEvent(new CustomEvent('quartalo-print-failed', { detail: " + detail + " }));";
    }
    script += "window.dispatchEvent(new Event('afterprint'));";
    rt.view->ExecuteScript(wide(script).c_str(), nullptr);
}

// window.print() comes here. Only the page's own print action, started by
// the user, opens the print dialog, once per action.
void print_requested(Runtime& rt) {
    if (!rt.prints.may_print(monotonic_now())) {
        tell_page_print_ended(rt, std::nullopt);
        return;
    }
    auto const v16 = rt.view.as<ICoreWebView2_16>();
    HRESULT const shown = v16 ? v16->ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER)
                              : HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    if (FAILED(shown)) tell_page_print_ended(rt, "impression impossible (" + hresult_text(shown) + ")");
}

HRESULT on_web_message(Runtime& rt, ICoreWebView2WebMessageReceivedEventArgs* args) {
    CoString source;
    if (FAILED(args->get_Source(source.put())) || !win32::is_own_page(narrow(source.view()))) return S_OK;
    CoString json;
    if (FAILED(args->get_WebMessageAsJson(json.put()))) return S_OK;
    std::string const message = narrow(json.view());
    if (win32::is_print_request(message)) {
        print_requested(rt);
        return S_OK;
    }
    auto call = win32::decode_web_call(message);
    // A message without an id has no reply to wait for: nothing to answer.
    if (!call) return S_OK;
    if (rt.shell.dialogs_registered() && (call->command == "dialog:open" || call->command == "dialog:save")) {
        queue_dialog(rt, *call, call->command == "dialog:save");
        return S_OK;
    }
    // WebView2's print dialog takes the browser's language, fixed when the
    // view is made: the page's word is checked and answered, and changes nothing.
    if (rt.shell.dialogs_registered() && call->command == "dialog:language") {
        auto language = decode_language_call(call->args_json);
        post_reply(rt, call->id,
                   language ? CommandReply(std::string("null")) : CommandReply(language.failure()));
        return S_OK;
    }
    post_reply(rt, call->id, rt.shell.dispatch(call->command, call->args_json, call->byte_members));
    return S_OK;
}

// ---- Making the view -----------------------------------------------------------

COREWEBVIEW2_COLOR background_colour(std::string const& css) {
    COREWEBVIEW2_COLOR colour{255, 255, 255, 255};
    unsigned r = 0, g = 0, b = 0;
    if (css.size() == 7 && css[0] == '#' && std::sscanf(css.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3) {
        colour.R = static_cast<BYTE>(r);
        colour.G = static_cast<BYTE>(g);
        colour.B = static_cast<BYTE>(b);
    }
    return colour;
}

void configure_settings(Runtime& rt) {
    ComRef<ICoreWebView2Settings> settings;
    if (FAILED(rt.view->get_Settings(settings.put()))) return;
    bool const automation = rt.shell.config().automation;
    settings->put_AreDevToolsEnabled(automation ? TRUE : FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_AreHostObjectsAllowed(FALSE);
    settings->put_IsWebMessageEnabled(TRUE);
    if (auto s3 = settings.as<ICoreWebView2Settings3>())
        s3->put_AreBrowserAcceleratorKeysEnabled(automation ? TRUE : FALSE);
    if (auto s4 = settings.as<ICoreWebView2Settings4>()) {
        s4->put_IsPasswordAutosaveEnabled(FALSE);
        s4->put_IsGeneralAutofillEnabled(FALSE);
    }
    if (auto s5 = settings.as<ICoreWebView2Settings5>()) s5->put_IsPinchZoomEnabled(FALSE);
    if (auto s6 = settings.as<ICoreWebView2Settings6>()) s6->put_IsSwipeNavigationEnabled(FALSE);
}

HRESULT on_controller_created(Runtime& rt, HRESULT result, ICoreWebView2Controller* controller) {
    if (FAILED(result) || !controller) {
        end_with_failure(rt, "impossible de créer la vue WebView2 (" + hresult_text(result) + ")");
        return S_OK;
    }
    rt.controller = ComRef<ICoreWebView2Controller>::share(controller);
    if (FAILED(controller->get_CoreWebView2(rt.view.put())) || !rt.view) {
        end_with_failure(rt, "impossible de créer la vue WebView2");
        return S_OK;
    }
    if (auto c2 = rt.controller.as<ICoreWebView2Controller2>())
        c2->put_DefaultBackgroundColor(background_colour(rt.shell.config().window.background));
    configure_settings(rt);

    rt.view->AddScriptToExecuteOnDocumentCreated(
        win32::print_request_script,
        make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>([](HRESULT, LPCWSTR) {
            return S_OK;
        }).get());

    EventRegistrationToken token{};
    // Every request goes through the answer: the page's own files, and a
    // refusal for anything else.
    rt.view->AddWebResourceRequestedFilter(L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    rt.view->add_WebResourceRequested(
        make_callback<ICoreWebView2WebResourceRequestedEventHandler>(
            [&rt](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                return on_resource_requested(rt, args);
            })
            .get(),
        &token);
    rt.view->add_NavigationStarting(make_callback<ICoreWebView2NavigationStartingEventHandler>(
                                        [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                            return on_navigation_starting(args);
                                        })
                                        .get(),
                                    &token);
    rt.view->add_NewWindowRequested(
        make_callback<ICoreWebView2NewWindowRequestedEventHandler>(
            [&rt](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                return on_new_window(rt, args);
            })
            .get(),
        &token);
    rt.view->add_WebMessageReceived(
        make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
            [&rt](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                return on_web_message(rt, args);
            })
            .get(),
        &token);
    rt.view->add_ProcessFailed(
        make_callback<ICoreWebView2ProcessFailedEventHandler>([&rt](
                                                                  ICoreWebView2*,
                                                                  ICoreWebView2ProcessFailedEventArgs* args) {
            return on_process_failed(rt, args);
        }).get(),
        &token);
    // Anything the view cannot show would become a download.
    if (auto v4 = rt.view.as<ICoreWebView2_4>())
        v4->add_DownloadStarting(make_callback<ICoreWebView2DownloadStartingEventHandler>(
                                     [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                                         args->put_Cancel(TRUE);
                                         return S_OK;
                                     })
                                     .get(),
                                 &token);
    if (auto v11 = rt.view.as<ICoreWebView2_11>())
        v11->add_ContextMenuRequested(
            make_callback<ICoreWebView2ContextMenuRequestedEventHandler>(
                [](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) {
                    return on_context_menu(args);
                })
                .get(),
            &token);

    fit_view(rt);
    rt.controller->put_IsVisible(TRUE);
    load_page(rt, std::exchange(rt.first_page, FirstPage::page));
    rt.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    return S_OK;
}

HRESULT on_environment_created(Runtime& rt, HRESULT result, ICoreWebView2Environment* environment) {
    if (FAILED(result) || !environment) {
        end_with_failure(rt, "impossible de démarrer WebView2 (" + hresult_text(result) + ")");
        return S_OK;
    }
    rt.environment = ComRef<ICoreWebView2Environment>::share(environment);
    HRESULT const asked = environment->CreateCoreWebView2Controller(
        rt.window, make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                       [&rt](HRESULT done, ICoreWebView2Controller* controller) {
                           return on_controller_created(rt, done, controller);
                       })
                       .get());
    if (FAILED(asked))
        end_with_failure(rt, "impossible de créer la vue WebView2 (" + hresult_text(asked) + ")");
    return S_OK;
}

Result<void> start_view(Runtime& rt) {
    auto registration = ComRef<ICoreWebView2CustomSchemeRegistration>::adopt(
        new win32::SchemeRegistration(L"app", {L"app://localhost"}));
    auto options = ComRef<ICoreWebView2EnvironmentOptions>::adopt(
        new win32::EnvironmentOptions(rt.arguments, L"", target_runtime_version, {registration}));
    HRESULT const asked = rt.loader.create_environment(
        nullptr, rt.storage.c_str(), options.get(),
        make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            [&rt](HRESULT done, ICoreWebView2Environment* environment) {
                return on_environment_created(rt, done, environment);
            })
            .get());
    if (FAILED(asked)) return fail("impossible de démarrer WebView2 (" + hresult_text(asked) + ")");
    return {};
}

void restart_view(Runtime& rt) {
    if (rt.controller) rt.controller->Close();
    rt.view.reset();
    rt.controller.reset();
    rt.environment.reset();
    if (auto started = start_view(rt); !started) end_with_failure(rt, started.error());
}

// ---- The window ------------------------------------------------------------------

// The client size in physical pixels for a size in logical ones at `dpi`,
// turned into the window's outer size.
SIZE outer_size(int width, int height, UINT dpi, DWORD style) {
    RECT rect{0, 0, MulDiv(width, static_cast<int>(dpi), 96), MulDiv(height, static_cast<int>(dpi), 96)};
    ::AdjustWindowRectExForDpi(&rect, style, FALSE, 0, dpi);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto const* create = reinterpret_cast<CREATESTRUCTW const*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* rt = reinterpret_cast<Runtime*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!rt) return ::DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
        case WM_SIZE:
            fit_view(*rt);
            return 0;
        case WM_MOVE:
        case WM_MOVING:
            if (rt->controller) rt->controller->NotifyParentWindowPositionChanged();
            break;
        case WM_GETMINMAXINFO: {
            // The minimum is in logical pixels: it grows with the window's scale.
            WindowSettings const& ws = rt->shell.config().window;
            SIZE const least = outer_size(ws.min_width, ws.min_height, ::GetDpiForWindow(window),
                                          static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)));
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize = {least.cx, least.cy};
            return 0;
        }
        case WM_DPICHANGED: {
            auto const* suggested = reinterpret_cast<RECT const*>(lparam);
            ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SETFOCUS:
            if (rt->controller) rt->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
            return 0;
        case dialog_message:
            show_next_dialog(*rt);
            return 0;
        case user_acted_message:
            rt->prints.user_acted(static_cast<std::int64_t>(wparam) * 1000);
            return 0;
        case WM_APP:
            restart_view(*rt);
            return 0;
        case WM_DESTROY:
            if (rt->controller) rt->controller->Close();
            rt->window = nullptr;
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

Result<HWND> make_window(Runtime& rt) {
    HINSTANCE const instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW klass{};
    klass.cbSize = sizeof klass;
    klass.style = CS_HREDRAW | CS_VREDRAW;
    klass.lpfnWndProc = window_procedure;
    klass.hInstance = instance;
    klass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    klass.hIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(icon_resource), IMAGE_ICON,
                                                  ::GetSystemMetrics(SM_CXICON),
                                                  ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    klass.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(icon_resource), IMAGE_ICON,
                                                    ::GetSystemMetrics(SM_CXSMICON),
                                                    ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    COREWEBVIEW2_COLOR const paper = background_colour(rt.shell.config().window.background);
    klass.hbrBackground = ::CreateSolidBrush(RGB(paper.R, paper.G, paper.B));
    klass.lpszClassName = window_class;
    if (!::RegisterClassExW(&klass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return fail("impossible d'enregistrer la classe de la fenêtre");

    WindowSettings const& ws = rt.shell.config().window;
    DWORD const style = ws.resizable ? WS_OVERLAPPEDWINDOW : (WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME);
    SIZE const size = outer_size(ws.width, ws.height, ::GetDpiForSystem(), style);
    HWND const window = ::CreateWindowExW(0, window_class, wide(ws.title).c_str(), style, CW_USEDEFAULT,
                                          CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, instance, &rt);
    if (!window)
        return fail("impossible de créer la fenêtre (erreur " + std::to_string(::GetLastError()) + ")");
    return window;
}

// The page's storage: a per-user folder named by the application's
// identifier under %LOCALAPPDATA%, whatever the program file is called.
Result<std::wstring> storage_folder(std::string const& identifier) {
    PWSTR base = nullptr;
    HRESULT const found = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &base);
    std::wstring folder = SUCCEEDED(found) && base ? std::wstring(base) : std::wstring();
    ::CoTaskMemFree(base);
    if (folder.empty()) return fail("impossible de trouver le dossier %LOCALAPPDATA%");
    return folder + L"\\" + wide(identifier);
}

Result<void> run_window(Shell const& shell, win32::StartFailure& kind) {
    kind = win32::StartFailure::window;
    ComApartment const com;
    if (!com.ready()) return fail("impossible d'initialiser COM");
    auto loader = win32::load_webview(kind);
    if (!loader) return loader.failure();
    Config const& config = shell.config();
    auto storage = storage_folder(config.identity.identifier);
    if (!storage) return storage.failure();

    // The page's security policy does not cover connection hints: every
    // request the browser would send goes to a closed local port instead.
    ClosedPort const closed;
    if (closed.port() == 0) return fail("impossible de fermer l'accès au réseau de la vue web");
    std::wstring arguments = L"--proxy-server=http://127.0.0.1:" + std::to_wstring(closed.port()) +
                             L" --proxy-bypass-list=<-loopback> --disable-background-networking" +
                             L" --disable-component-update --no-pings";

    Runtime rt(shell, *loader, std::move(*storage), std::move(arguments));
    auto window = make_window(rt);
    if (!window) return window.failure();
    rt.window = *window;
    // The page may print soon after the user's own click or key press; the
    // window's thread hears of it with the time it happened.
    HWND const window_handle = rt.window;
    win32::UserInputWatch const input(window_handle, [window_handle](ULONGLONG at) {
        ::PostMessageW(window_handle, user_acted_message, static_cast<WPARAM>(at), 0);
    });
    if (auto started = start_view(rt); !started) {
        ::DestroyWindow(rt.window);
        return started;
    }
    ::ShowWindow(rt.window, SW_SHOWNORMAL);
    ::UpdateWindow(rt.window);

    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    rt.view.reset();
    rt.controller.reset();
    rt.environment.reset();
    if (rt.failure) return fail(*rt.failure);
    return {};
}

}  // namespace

Result<void> Shell::run() {
    win32::StartFailure kind = win32::StartFailure::window;
    auto outcome = run_window(*this, kind);
    // The user started a windowed program and has no console: the text on
    // standard error alone would reach nobody.
    if (!outcome) win32::tell_user(kind, outcome.error());
    return outcome;
}

}  // namespace quartalo::shell
