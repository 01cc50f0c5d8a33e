#include "engine/platform/sdl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace engine {
namespace {

#ifndef THRONG_SDL_SONAME
#define THRONG_SDL_SONAME "libSDL2-2.0.so.0"
#endif

std::atomic<bool> g_opened{false};

/// Binds `slot` to the library's `name`; false when the library lacks it.
template <typename F>
bool Bind(void* handle, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  return slot != nullptr;
}

}  // namespace

bool SdlLibrary::Open(const char* soname, SdlLibrary& s, std::string& why) {
  s = {};
  // Never closed: SDL's threads and the display connection live as long as the process.
  void* h = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    why = std::string("the window and sound library could not be opened (") + (e ? e : soname) + ")";
    return false;
  }
  const bool bound =
      Bind(h, "SDL_GetError", s.GetError) && Bind(h, "SDL_WasInit", s.WasInit) &&
      Bind(h, "SDL_InitSubSystem", s.InitSubSystem) && Bind(h, "SDL_SetHint", s.SetHint) &&
      Bind(h, "SDL_CreateWindow", s.CreateWindow) && Bind(h, "SDL_DestroyWindow", s.DestroyWindow) &&
      Bind(h, "SDL_GetWindowSize", s.GetWindowSize) && Bind(h, "SDL_PollEvent", s.PollEvent) &&
      Bind(h, "SDL_GL_ResetAttributes", s.GL_ResetAttributes) && Bind(h, "SDL_GL_SetAttribute", s.GL_SetAttribute) &&
      Bind(h, "SDL_GL_CreateContext", s.GL_CreateContext) && Bind(h, "SDL_GL_DeleteContext", s.GL_DeleteContext) &&
      Bind(h, "SDL_GL_MakeCurrent", s.GL_MakeCurrent) && Bind(h, "SDL_GL_SetSwapInterval", s.GL_SetSwapInterval) &&
      Bind(h, "SDL_GL_GetDrawableSize", s.GL_GetDrawableSize) && Bind(h, "SDL_GL_SwapWindow", s.GL_SwapWindow) &&
      Bind(h, "SDL_OpenAudioDevice", s.OpenAudioDevice) && Bind(h, "SDL_CloseAudioDevice", s.CloseAudioDevice) &&
      Bind(h, "SDL_PauseAudioDevice", s.PauseAudioDevice) && Bind(h, "SDL_LockAudioDevice", s.LockAudioDevice) &&
      Bind(h, "SDL_UnlockAudioDevice", s.UnlockAudioDevice) && Bind(h, "SDL_RWFromConstMem", s.RWFromConstMem) &&
      Bind(h, "SDL_LoadWAV_RW", s.LoadWAV_RW) && Bind(h, "SDL_FreeWAV", s.FreeWAV);
  if (!bound) {
    why = std::string("the window and sound library ") + soname + " lacks a function it should have";
    s = {};
    return false;
  }
  why.clear();
  return true;
}

const SdlLibrary* SdlLibrary::Get(std::string& why) {
  static std::once_flag once;
  static SdlLibrary library;
  static bool ok = false;
  static std::string reason;
  std::call_once(once, [] {
    ok = Open(THRONG_SDL_SONAME, library, reason);
    g_opened = ok;
  });
  why = reason;
  return ok ? &library : nullptr;
}

bool SdlLibrary::Mapped() {
  void* h = dlopen(THRONG_SDL_SONAME, RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);  // drops only the reference this look took
  return true;
}

bool SdlLibrary::Opened() { return g_opened; }

}  // namespace engine
