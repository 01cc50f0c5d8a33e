#include "engine/services/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {
namespace {

#ifndef THRONG_LIBCURL_SONAME
#define THRONG_LIBCURL_SONAME "libcurl.so.4"
#endif

/// Binds `slot` to the library's `name`; false when the library lacks it.
template <typename F>
bool Bind(void* handle, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  return slot != nullptr;
}

}  // namespace

bool CurlLibrary::Open(const char* soname, CurlLibrary& c, std::string& why) {
  c = {};
  // Never closed: libcurl's global state lives as long as the process.
  void* h = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    why = std::string("the network library could not be opened (") + (e ? e : soname) + ")";
    return false;
  }
  decltype(&curl_global_init) globalInit = nullptr;
  const bool bound =
      Bind(h, "curl_global_init", globalInit) && Bind(h, "curl_easy_init", c.easy_init) &&
      Bind(h, "curl_easy_setopt", c.easy_setopt) && Bind(h, "curl_easy_getinfo", c.easy_getinfo) &&
      Bind(h, "curl_easy_cleanup", c.easy_cleanup) && Bind(h, "curl_easy_strerror", c.easy_strerror) &&
      Bind(h, "curl_multi_init", c.multi_init) && Bind(h, "curl_multi_add_handle", c.multi_add_handle) &&
      Bind(h, "curl_multi_remove_handle", c.multi_remove_handle) && Bind(h, "curl_multi_perform", c.multi_perform) &&
      Bind(h, "curl_multi_info_read", c.multi_info_read) && Bind(h, "curl_multi_cleanup", c.multi_cleanup) &&
      Bind(h, "curl_slist_append", c.slist_append) && Bind(h, "curl_slist_free_all", c.slist_free_all);
  if (!bound) {
    why = std::string("the network library ") + soname + " lacks a function it should have";
    c = {};
    return false;
  }
  // Once per process is what libcurl asks; later calls only count up.
  if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    why = "the network library could not start";
    c = {};
    return false;
  }
  why.clear();
  return true;
}

const CurlLibrary* CurlLibrary::Get(std::string& why) {
  static std::once_flag once;
  static CurlLibrary library;
  static bool ok = false;
  static std::string reason;
  std::call_once(once, [] { ok = Open(THRONG_LIBCURL_SONAME, library, reason); });
  why = reason;
  return ok ? &library : nullptr;
}

}  // namespace engine
