/*
 * Fills a table of SDL function pointers from a shared library looked up at run time. Open makes
 * one full attempt that ends with the whole table bound or the whole table null; Get goes through
 * OpenOnce for the table shared by the process and notes success in a flag. Mapped asks the
 * dynamic loader while Opened asks that flag, so they differ when something other than Get brought
 * SDL in.
 */
#include "engine/platform/sdl_library.h"

#include <dlfcn.h>

#include <atomic>

#include "engine/core/shared_library.h"

namespace engine {
namespace {

#ifndef THRONG_SDL_SONAME
// A build may define another file name. Get and Mapped must share it, or the probe would look for
// a different library than the one opened.
#define THRONG_SDL_SONAME "libSDL2-2.0.so.0"
#endif

// Atomic because Get may set it on one thread while Opened reads it on another.
std::atomic<bool> g_opened{false};

}  // namespace

bool SdlLibrary::Open(const char* soname, SdlLibrary& s, std::string& why) {
  s = {};
  // Never closed: SDL's threads and the display connection live as long as the process.
  void* h = OpenSharedLibrary(soname, "the window and sound library", why);
  if (!h) return false;
  // The chain stops at the first missing symbol, with earlier slots already filled; the reset
  // below clears those.
  const bool bound =
      BindSymbol(h, "SDL_GetError", s.GetError) && BindSymbol(h, "SDL_WasInit", s.WasInit) &&
      BindSymbol(h, "SDL_InitSubSystem", s.InitSubSystem) && BindSymbol(h, "SDL_SetHint", s.SetHint) &&
      BindSymbol(h, "SDL_CreateWindow", s.CreateWindow) && BindSymbol(h, "SDL_DestroyWindow", s.DestroyWindow) &&
      BindSymbol(h, "SDL_GetWindowSize", s.GetWindowSize) && BindSymbol(h, "SDL_PollEvent", s.PollEvent) &&
      BindSymbol(h, "SDL_GL_ResetAttributes", s.GL_ResetAttributes) &&
      BindSymbol(h, "SDL_GL_SetAttribute", s.GL_SetAttribute) &&
      BindSymbol(h, "SDL_GL_CreateContext", s.GL_CreateContext) &&
      BindSymbol(h, "SDL_GL_DeleteContext", s.GL_DeleteContext) &&
      BindSymbol(h, "SDL_GL_MakeCurrent", s.GL_MakeCurrent) &&
      BindSymbol(h, "SDL_GL_SetSwapInterval", s.GL_SetSwapInterval) &&
      BindSymbol(h, "SDL_GL_GetDrawableSize", s.GL_GetDrawableSize) &&
      BindSymbol(h, "SDL_GL_SwapWindow", s.GL_SwapWindow) && BindSymbol(h, "SDL_OpenAudioDevice", s.OpenAudioDevice) &&
      BindSymbol(h, "SDL_CloseAudioDevice", s.CloseAudioDevice) &&
      BindSymbol(h, "SDL_PauseAudioDevice", s.PauseAudioDevice) &&
      BindSymbol(h, "SDL_LockAudioDevice", s.LockAudioDevice) &&
      BindSymbol(h, "SDL_UnlockAudioDevice", s.UnlockAudioDevice) &&
      BindSymbol(h, "SDL_RWFromConstMem", s.RWFromConstMem) && BindSymbol(h, "SDL_LoadWAV_RW", s.LoadWAV_RW) &&
      BindSymbol(h, "SDL_FreeWAV", s.FreeWAV);
  if (!bound) {
    why = std::string("the window and sound library ") + soname + " lacks a function it should have";
    s = {};
    return false;
  }
  why.clear();
  return true;
}

const SdlLibrary* SdlLibrary::Get(std::string& why) {
  const SdlLibrary* library = OpenOnce<SdlLibrary>(THRONG_SDL_SONAME, why);
  if (library) g_opened = true;
  return library;
}

bool SdlLibrary::Mapped() {
  // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking never
  // loads it.
  void* h = dlopen(THRONG_SDL_SONAME, RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);  // drops only the reference this look took
  return true;
}

bool SdlLibrary::Opened() { return g_opened; }

}  // namespace engine
