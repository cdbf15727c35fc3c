#pragma once

// The GTK 3 and WebKitGTK 4.1 quirks the shell depends on, in one place.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

// Replies to script messages (the invoke channel) arrived in 2.40.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or later is needed for script message replies"
#endif

namespace quartalo::shell::compat {

/// Drops one reference of a script message reply.
struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const noexcept {
        if (reply) webkit_script_message_reply_unref(reply);
    }
};

/// Owns one reference of a script message reply, so that it can be answered later.
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

/// Takes a reference of `reply` for an answer given after the signal returns.
inline ReplyPtr keep_reply(WebKitScriptMessageReply* reply) {
    return ReplyPtr(webkit_script_message_reply_ref(reply));
}

/// The URI a navigation or new-window decision is about, or nullptr.
inline char const* decision_uri(WebKitPolicyDecision* decision) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    return request ? webkit_uri_request_get_uri(request) : nullptr;
}

/// Whether a navigation or new-window decision follows an action of the user.
inline bool decision_by_user(WebKitPolicyDecision* decision) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    return action && webkit_navigation_action_is_user_gesture(action);
}

/// The URI a new-window request is about, or nullptr.
inline char const* action_uri(WebKitNavigationAction* action) {
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    return request ? webkit_uri_request_get_uri(request) : nullptr;
}

}  // namespace quartalo::shell::compat
