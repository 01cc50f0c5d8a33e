// libcurl, opened at the first transfer instead of at the program's start. Linked, it and the
// thirty libraries under it (TLS, compression, name lookup, directories) are mapped and bound
// before main: about 6 ms of every start, paid also by the runs that never go online (a
// headless match, most tests). Opened here, only a run that makes a transfer pays, once.
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

struct CurlLibrary {
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;

  /// The library, opened, bound and globally initialised at the first call (from any thread);
  /// null when it cannot be, with the reason in `why` (the same at every call).
  static const CurlLibrary* Get(std::string& why);
  /// Opens the library of file name `soname` afresh: what Get does once. False, with `why`,
  /// when it is missing or lacks a function.
  static bool Open(const char* soname, CurlLibrary& out, std::string& why);
};

}  // namespace engine
