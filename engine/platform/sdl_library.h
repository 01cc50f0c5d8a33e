// SDL, opened at the first window or sound instead of at the program's start. Linked, it and
// the fifty libraries under it (X11, Wayland, sound servers, D-Bus) are mapped and bound before
// main: about 10 ms of every start, paid also by the runs that never show a window or make a
// sound (a headless match, a batch of them, most tests). Opened here, only a run that opens a
// window or an audio device pays, once.
//
// SDL lives in this folder, and the window and the sound beside it call it through this table, so
// that no target links SDL and one place knows its file name. Callers include this header for SDL's
// types and constants, and call every function through the table.
#pragma once

#include <SDL.h>

#include <string>

namespace engine {

struct SdlLibrary {
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&SDL_WasInit) WasInit = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_SetHint) SetHint = nullptr;
  // The window and its GL context.
  decltype(&SDL_CreateWindow) CreateWindow = nullptr;
  decltype(&SDL_DestroyWindow) DestroyWindow = nullptr;
  decltype(&SDL_GetWindowSize) GetWindowSize = nullptr;
  decltype(&SDL_PollEvent) PollEvent = nullptr;
  decltype(&SDL_GL_ResetAttributes) GL_ResetAttributes = nullptr;
  decltype(&SDL_GL_SetAttribute) GL_SetAttribute = nullptr;
  decltype(&SDL_GL_CreateContext) GL_CreateContext = nullptr;
  decltype(&SDL_GL_DeleteContext) GL_DeleteContext = nullptr;
  decltype(&SDL_GL_MakeCurrent) GL_MakeCurrent = nullptr;
  decltype(&SDL_GL_SetSwapInterval) GL_SetSwapInterval = nullptr;
  decltype(&SDL_GL_GetDrawableSize) GL_GetDrawableSize = nullptr;
  decltype(&SDL_GL_SwapWindow) GL_SwapWindow = nullptr;
  // Sound.
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_LockAudioDevice) LockAudioDevice = nullptr;
  decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
  decltype(&SDL_RWFromConstMem) RWFromConstMem = nullptr;
  decltype(&SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&SDL_FreeWAV) FreeWAV = nullptr;

  /// The library, opened and bound at the first call (from any thread); null when it cannot be,
  /// with the reason in `why` (the same at every call).
  static const SdlLibrary* Get(std::string& why);
  /// Opens the library of file name `soname` afresh: what Get does once. False, with `why`,
  /// when it is missing or lacks a function (every slot is then null).
  static bool Open(const char* soname, SdlLibrary& out, std::string& why);
  /// Whether this process has SDL mapped at all: opened by Get, or linked into the program.
  static bool Mapped();
  /// Whether Get has opened it in this process.
  static bool Opened();
};

}  // namespace engine
