/*
 * Loads a library through dlopen and reports failure as text.
 */
#include "engine/core/shared_library.h"

namespace engine {

void* OpenSharedLibrary(const char* soname, const char* what, std::string& why) {
  // RTLD_NOW makes unresolved functions fail here, not at first call.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* e = dlerror();
    why = std::string(what) + " could not be opened (" + (e ? e : soname) + ")";
  }
  return library;
}

}  // namespace engine
