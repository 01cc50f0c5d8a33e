// A library opened at its first use rather than linked, so that a run that never needs it
// (a headless match and SDL, an offline one and libcurl) never maps it or what it pulls in.
#pragma once

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace engine {

/// Opens `soname` for good (it is never closed: the libraries we open keep threads and global
/// state for the life of the process). Null on failure, with `why` saying so in the words of
/// `what` ("the network library") and the loader's reason.
void* OpenSharedLibrary(const char* soname, const char* what, std::string& why);

/// Binds `slot` to the library's `name`; false when the library lacks it.
template <typename F>
bool BindSymbol(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  return slot != nullptr;
}

/// The function table that `Table::Open(soname, table, why)` fills, opened once for the whole
/// process at the first call; null, with the reason in `why`, when it could not be.
template <class Table>
const Table* OpenOnce(const char* soname, std::string& why) {
  static std::once_flag once;
  static Table table;
  static bool ok = false;
  static std::string reason;
  std::call_once(once, [soname] { ok = Table::Open(soname, table, reason); });
  why = reason;
  return ok ? &table : nullptr;
}

}  // namespace engine
