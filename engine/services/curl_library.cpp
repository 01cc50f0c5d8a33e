/*
 * Fills a table of libcurl function pointers by opening the library at run time and binding each
 * function by name. Open works in a fixed order: load the file, bind, initialise libcurl, and only
 * then report success, so a caller that got true can call through every pointer. Get goes through
 * OpenOnce with the default file name.
 */
#include "engine/services/curl_library.h"

#include "engine/core/shared_library.h"

namespace engine {

#ifndef THRONG_LIBCURL_SONAME
#define THRONG_LIBCURL_SONAME "libcurl.so.4"
#endif

bool CurlLibrary::Open(const char* soname, CurlLibrary& c, std::string& why) {
  c = {};
  // Never closed: libcurl's global state lives as long as the process.
  void* h = OpenSharedLibrary(soname, "the network library", why);
  if (!h) return false;
  // Kept in a local and not in the table, since only this function calls it.
  decltype(&curl_global_init) globalInit = nullptr;
  // The chain stops at the first name that fails to bind, leaving a half-filled table, which the
  // failure branch resets.
  const bool bound =
      BindSymbol(h, "curl_global_init", globalInit) && BindSymbol(h, "curl_easy_init", c.easy_init) &&
      BindSymbol(h, "curl_easy_setopt", c.easy_setopt) && BindSymbol(h, "curl_easy_getinfo", c.easy_getinfo) &&
      BindSymbol(h, "curl_easy_cleanup", c.easy_cleanup) && BindSymbol(h, "curl_easy_strerror", c.easy_strerror) &&
      BindSymbol(h, "curl_multi_init", c.multi_init) && BindSymbol(h, "curl_multi_add_handle", c.multi_add_handle) &&
      BindSymbol(h, "curl_multi_remove_handle", c.multi_remove_handle) &&
      BindSymbol(h, "curl_multi_perform", c.multi_perform) &&
      BindSymbol(h, "curl_multi_info_read", c.multi_info_read) &&
      BindSymbol(h, "curl_multi_cleanup", c.multi_cleanup) && BindSymbol(h, "curl_slist_append", c.slist_append) &&
      BindSymbol(h, "curl_slist_free_all", c.slist_free_all);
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

const CurlLibrary* CurlLibrary::Get(std::string& why) { return OpenOnce<CurlLibrary>(THRONG_LIBCURL_SONAME, why); }

}  // namespace engine
