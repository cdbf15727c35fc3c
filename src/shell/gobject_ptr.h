#pragma once

#include <glib-object.h>

#include <memory>

namespace quartalo::shell {

/// Drops one reference of a GObject.
struct GObjectUnref {
    void operator()(gpointer object) const noexcept {
        if (object) g_object_unref(object);
    }
};

/// Owns one reference of a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

/// Frees memory that GLib handed over with g_malloc.
struct GFree {
    void operator()(gpointer memory) const noexcept { g_free(memory); }
};

/// Owns a string that GLib handed over.
using GCharPtr = std::unique_ptr<char, GFree>;

/// Frees a GError.
struct GErrorFree {
    void operator()(GError* error) const noexcept {
        if (error) g_error_free(error);
    }
};

/// Owns a GError.
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

/// Takes over a new reference returned by a GLib call.
template <class T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

}  // namespace quartalo::shell
