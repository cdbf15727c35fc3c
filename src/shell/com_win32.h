#pragma once

// Owning COM references and the few COM objects the window hands to
// WebView2. The SDK's own helpers need MSVC's WRL, which GCC lacks; these are
// the same reference-counted objects written out.

#include <windows.h>
// The headers below need windows.h.
#include <objbase.h>
// WebView2.h needs the COM headers.
#include <WebView2.h>
// Made by the build from WebView2.h.
#include <WebView2Uuids.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quartalo::shell::win32 {

/// One reference to a COM object, released when it goes.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ComRef(ComRef const& other) : m_ptr(other.m_ptr) {
        if (m_ptr) m_ptr->AddRef();
    }
    ComRef(ComRef&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ComRef& operator=(ComRef other) noexcept {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }
    ~ComRef() { reset(); }

    /// Takes over a reference the caller already holds.
    static ComRef adopt(T* ptr) {
        ComRef ref;
        ref.m_ptr = ptr;
        return ref;
    }
    /// Adds a reference of its own to `ptr`.
    static ComRef share(T* ptr) {
        if (ptr) ptr->AddRef();
        return adopt(ptr);
    }

    void reset() {
        if (m_ptr) std::exchange(m_ptr, nullptr)->Release();
    }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    /// For the calls that hand back a new reference through an out parameter.
    T** put() {
        reset();
        return &m_ptr;
    }

    /// The same object seen through another of its interfaces, or empty.
    template <class U>
    ComRef<U> as() const {
        ComRef<U> out;
        if (m_ptr) m_ptr->QueryInterface(__uuidof(U), reinterpret_cast<void**>(out.put()));
        return out;
    }

private:
    T* m_ptr = nullptr;
};

/// A string the callee allocated with CoTaskMemAlloc, freed when it goes.
class CoString {
public:
    CoString() = default;
    CoString(CoString const&) = delete;
    CoString& operator=(CoString const&) = delete;
    ~CoString() { ::CoTaskMemFree(m_text); }
    LPWSTR* put() {
        ::CoTaskMemFree(m_text);
        m_text = nullptr;
        return &m_text;
    }
    std::wstring_view view() const { return m_text ? std::wstring_view(m_text) : std::wstring_view(); }

private:
    LPWSTR m_text = nullptr;
};

/// A copy of `text` that a COM caller frees with CoTaskMemFree.
inline HRESULT co_string(std::wstring const& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    std::size_t const bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    std::copy(text.c_str(), text.c_str() + text.size() + 1, *out);
    return S_OK;
}

/// IUnknown for an object that implements one interface `I` besides it.
template <class I>
class Unknown : public I {
public:
    Unknown() = default;
    Unknown(Unknown const&) = delete;
    Unknown& operator=(Unknown const&) = delete;
    virtual ~Unknown() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(I))) {
            *object = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG const left = --m_count;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_count{1};
};

template <class I, class Method>
class Callback;

/// A completion or event handler of WebView2 (one Invoke method) that calls `Fn`.
template <class I, class... Args>
class Callback<I, HRESULT (STDMETHODCALLTYPE I::*)(Args...)> final : public Unknown<I> {
public:
    template <class Fn>
    explicit Callback(Fn&& fn) : m_fn(std::forward<Fn>(fn)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return m_fn(args...); }

private:
    std::function<HRESULT(Args...)> m_fn;
};

/// A new handler of interface `I` around `fn`, holding one reference.
template <class I, class Fn>
ComRef<I> make_callback(Fn&& fn) {
    return ComRef<I>::adopt(new Callback<I, decltype(&I::Invoke)>(std::forward<Fn>(fn)));
}

/// The registration of the page's own scheme: secure (so that storage and
/// the policy's 'self' work) and with a host, like the Linux origin.
class SchemeRegistration final : public Unknown<ICoreWebView2CustomSchemeRegistration> {
public:
    SchemeRegistration(std::wstring scheme, std::vector<std::wstring> origins)
        : m_scheme(std::move(scheme)), m_origins(std::move(origins)) {}

    HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return co_string(m_scheme, name); }
    HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override {
        if (!value) return E_POINTER;
        *value = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
        if (!count || !origins) return E_POINTER;
        *count = 0;
        *origins = static_cast<LPWSTR*>(::CoTaskMemAlloc(sizeof(LPWSTR) * (m_origins.size() + 1)));
        if (!*origins) return E_OUTOFMEMORY;
        for (auto const& origin : m_origins) {
            HRESULT const copied = co_string(origin, &(*origins)[*count]);
            if (FAILED(copied)) return copied;
            ++*count;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override {
        if (!value) return E_POINTER;
        *value = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return E_NOTIMPL; }

private:
    std::wstring m_scheme;
    std::vector<std::wstring> m_origins;
};

/// The environment's options: browser arguments, language, the runtime
/// version the program was built against, and the custom scheme.
class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions,
                                 public ICoreWebView2EnvironmentOptions4 {
public:
    EnvironmentOptions(std::wstring arguments, std::wstring language, std::wstring target_version,
                       std::vector<ComRef<ICoreWebView2CustomSchemeRegistration>> schemes)
        : m_arguments(std::move(arguments)),
          m_language(std::move(language)),
          m_target_version(std::move(target_version)),
          m_schemes(std::move(schemes)) {}
    EnvironmentOptions(EnvironmentOptions const&) = delete;
    EnvironmentOptions& operator=(EnvironmentOptions const&) = delete;
    virtual ~EnvironmentOptions() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(riid, __uuidof(IUnknown)) ||
            IsEqualIID(riid, __uuidof(ICoreWebView2EnvironmentOptions)))
            *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
        else if (IsEqualIID(riid, __uuidof(ICoreWebView2EnvironmentOptions4)))
            *object = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG const left = --m_count;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return co_string(m_arguments, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        m_arguments = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return co_string(m_language, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
        m_language = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return co_string(m_target_version, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        m_target_version = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (!allow) return E_POINTER;
        *allow = FALSE;  // the page never signs in anywhere
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
        UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
        if (!count || !registrations) return E_POINTER;
        *count = 0;
        *registrations = static_cast<ICoreWebView2CustomSchemeRegistration**>(
            ::CoTaskMemAlloc(sizeof(void*) * (m_schemes.size() + 1)));
        if (!*registrations) return E_OUTOFMEMORY;
        for (auto const& scheme : m_schemes) {
            scheme->AddRef();
            (*registrations)[(*count)++] = scheme.get();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    SetCustomSchemeRegistrations(UINT32 count, ICoreWebView2CustomSchemeRegistration** given) override {
        m_schemes.clear();
        for (UINT32 i = 0; i < count; ++i)
            m_schemes.push_back(ComRef<ICoreWebView2CustomSchemeRegistration>::share(given[i]));
        return S_OK;
    }

private:
    std::atomic<ULONG> m_count{1};
    std::wstring m_arguments;
    std::wstring m_language;
    std::wstring m_target_version;
    std::vector<ComRef<ICoreWebView2CustomSchemeRegistration>> m_schemes;
};

}  // namespace quartalo::shell::win32
