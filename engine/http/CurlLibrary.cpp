// libcurl is opened when the first web request is made, not when the client starts: it brings
// two dozen libraries of its own (TLS, compression, name look-ups) that the start and the first
// picture do not need. This file defines the curl functions the client calls; each finds the
// library's own the first time it is called. Without the library every call fails as curl's
// own calls fail (an error code or a null handle), and the reason is logged once.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <string>

#include "engine/system/Log.h"

namespace {

void* Library() {
    static void* const handle = [] {
        void* h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* why = dlerror();
            engine::log::Error(std::string("HTTP: libcurl could not be opened: ") + (why ? why : "unknown reason"));
        }
        return h;
    }();
    return handle;
}

template <typename Function>
Function Find(const char* name) {
    void* library = Library();
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

}  // namespace

// Each function is looked up once, on its first call.
#define HEXTANKS_CURL_FORWARD(Result, name, params, args, failed)            \
    extern "C" Result name params {                                        \
        static const auto real = Find<Result(*) params>(#name);            \
        if (!real) return failed;                                          \
        return real args;                                                  \
    }

HEXTANKS_CURL_FORWARD(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
HEXTANKS_CURL_FORWARD(CURL*, curl_easy_init, (void), (), nullptr)
HEXTANKS_CURL_FORWARD(CURLcode, curl_easy_perform, (CURL * easy), (easy), CURLE_FAILED_INIT)
HEXTANKS_CURL_FORWARD(const char*, curl_easy_strerror, (CURLcode code), (code), "libcurl is not available")
HEXTANKS_CURL_FORWARD(CURLM*, curl_multi_init, (void), (), nullptr)
HEXTANKS_CURL_FORWARD(CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy), (multi, easy), CURLM_BAD_HANDLE)
HEXTANKS_CURL_FORWARD(CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy), (multi, easy),
                      CURLM_BAD_HANDLE)
HEXTANKS_CURL_FORWARD(CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi), CURLM_BAD_HANDLE)
HEXTANKS_CURL_FORWARD(CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running),
                      CURLM_BAD_HANDLE)
HEXTANKS_CURL_FORWARD(CURLMcode, curl_multi_poll,
                      (CURLM * multi, struct curl_waitfd* extra, unsigned int count, int timeoutMs, int* ready),
                      (multi, extra, count, timeoutMs, ready), CURLM_BAD_HANDLE)
HEXTANKS_CURL_FORWARD(CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi), CURLM_BAD_HANDLE)
HEXTANKS_CURL_FORWARD(CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left), nullptr)
HEXTANKS_CURL_FORWARD(struct curl_slist*, curl_slist_append, (struct curl_slist * list, const char* text),
                      (list, text), nullptr)
HEXTANKS_CURL_FORWARD(CURLU*, curl_url, (void), (), nullptr)
HEXTANKS_CURL_FORWARD(CURLUcode, curl_url_get, (CURLU * url, CURLUPart part, char** text, unsigned int flags),
                      (url, part, text, flags), CURLUE_BAD_HANDLE)
HEXTANKS_CURL_FORWARD(CURLUcode, curl_url_set, (CURLU * url, CURLUPart part, const char* text, unsigned int flags),
                      (url, part, text, flags), CURLUE_BAD_HANDLE)

#undef HEXTANKS_CURL_FORWARD

// The functions that give nothing back.
extern "C" void curl_easy_cleanup(CURL* easy) {
    static const auto real = Find<void (*)(CURL*)>("curl_easy_cleanup");
    if (real) real(easy);
}
extern "C" void curl_free(void* p) {
    static const auto real = Find<void (*)(void*)>("curl_free");
    if (real) real(p);
}
extern "C" void curl_slist_free_all(struct curl_slist* list) {
    static const auto real = Find<void (*)(struct curl_slist*)>("curl_slist_free_all");
    if (real) real(list);
}
extern "C" void curl_url_cleanup(CURLU* url) {
    static const auto real = Find<void (*)(CURLU*)>("curl_url_cleanup");
    if (real) real(url);
}

// An option's one argument has the type its number's range gives (curl's own rule): a long,
// an object or function pointer, or a curl_off_t.
extern "C" CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
    static const auto real = Find<CURLcode (*)(CURL*, CURLoption, ...)>("curl_easy_setopt");
    if (!real) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = real(easy, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = real(easy, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using AnyFunction = void (*)();
        result = real(easy, option, va_arg(args, AnyFunction));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = real(easy, option, va_arg(args, curl_off_t));
    } else {
        result = real(easy, option, va_arg(args, void*));
    }
    va_end(args);
    return result;
}

// Every piece of information is written through the one pointer that follows.
extern "C" CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
    static const auto real = Find<CURLcode (*)(CURL*, CURLINFO, ...)>("curl_easy_getinfo");
    if (!real) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return real(easy, info, out);
}
