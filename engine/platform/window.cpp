/*
 * Binds SDL on first need, opens a window with a GL context and turns SDL's events into engine
 * input and screen sizes. InitVideo must succeed before other code here uses g_sdl, so Open and
 * CanOpen both begin with it. In a frame PollEvents runs first, then the drawing, then Present,
 * which writes a pending screenshot and swaps. The size is held twice, in drawable pixels and in
 * window units, because mouse positions arrive in the second and are passed on in the first.
 */
#include "engine/platform/window.h"

#include <epoxy/gl.h>
// epoxy first: SDL's GL header must not define the GL entry points itself.
#include <stb_image_write.h>

#include <vector>

#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/sdl_library.h"
#include "engine/platform/screen.h"

namespace engine {
namespace {

// Not owned. Close clears it only when it points to the window being closed, so closing an older
// window leaves a newer one current.
Window* g_current = nullptr;

// SDL, bound by the first window (or sound); set before any window exists.
const SdlLibrary* g_sdl = nullptr;

SDL_Window* W(void* p) { return static_cast<SDL_Window*>(p); }

/// Opens SDL and its video; false with the reason in `why`.
bool InitVideo(std::string& why) {
  // A failed bind leaves the pointer null, so the next call asks again.
  if (!g_sdl) g_sdl = SdlLibrary::Get(why);
  if (!g_sdl) return false;
  const SdlLibrary& sdl = *g_sdl;
  // Nothing here shuts video down again, so later windows and probes return at this point.
  if (sdl.WasInit(SDL_INIT_VIDEO)) return true;
  // With either hint on, SDL makes up a second event for the same press, and one tap would count
  // both as a finger and as the mouse.
  sdl.SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  sdl.SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (sdl.InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  why = sdl.GetError();
  return false;
}

// SDL reads these attributes when the window is created, not just the context, so this must run
// before CreateWindow. The reset drops what an earlier attempt with the other profile had set.
void SetContextAttributes(bool gles) {
  const SdlLibrary& sdl = *g_sdl;
  sdl.GL_ResetAttributes();
  sdl.GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  sdl.GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl.GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  sdl.GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  sdl.GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  sdl.GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// Returns false and leaves `out` unset for a key the engine has no code for, so the result must be
// tested before `out` is read. Android's back button arrives as Escape.
bool KeyFor(SDL_Keycode k, KeyCode& out) {
  switch (k) {
    case SDLK_SPACE: out = KeyCode::Space; return true;
    case SDLK_UP: out = KeyCode::UpArrow; return true;
    case SDLK_DOWN: out = KeyCode::DownArrow; return true;
    case SDLK_LEFT: out = KeyCode::LeftArrow; return true;
    case SDLK_RIGHT: out = KeyCode::RightArrow; return true;
    case SDLK_q: out = KeyCode::Q; return true;
    case SDLK_e: out = KeyCode::E; return true;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: out = KeyCode::Escape; return true;
    case SDLK_RETURN: out = KeyCode::Return; return true;
    case SDLK_1: out = KeyCode::Alpha1; return true;
    case SDLK_2: out = KeyCode::Alpha2; return true;
    case SDLK_4: out = KeyCode::Alpha4; return true;
    case SDLK_p: out = KeyCode::P; return true;
    default: return false;
  }
}

}  // namespace

Window::~Window() { Close(); }

Window* Window::Current() { return g_current; }

// The members are set only once both the window and the context exist. A failed attempt destroys
// its window and leaves the object closed, so the caller can try the other profile.
bool Window::CreateWithContext(const WindowDef& def, bool gles) {
  const SdlLibrary& sdl = *g_sdl;
  SetContextAttributes(gles);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= def.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  SDL_Window* w =
      sdl.CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, def.width, def.height, flags);
  if (!w) return false;
  SDL_GLContext ctx = sdl.GL_CreateContext(w);
  if (!ctx) {
    sdl.DestroyWindow(w);
    return false;
  }
  window_ = w;
  context_ = ctx;
  gles_ = gles;
  return true;
}

bool Window::Open(const WindowDef& def) {
  // A second call keeps the existing window and ignores the new `def`.
  if (isOpen()) return true;
  std::string why;
  if (!InitVideo(why)) {
    Log::Warning("no display for a window: " + why);
    return false;
  }
  const SdlLibrary& sdl = *g_sdl;
  if (!CreateWithContext(def, true) && !CreateWithContext(def, false)) {
    Log::Warning(std::string("no OpenGL ES 3.0 or GL 3.3 context: ") + sdl.GetError());
    return false;
  }
  // The swap interval and glGetString below both act on the current context, so this comes first.
  sdl.GL_MakeCurrent(W(window_), context_);
  sdl.GL_SetSwapInterval(def.vsync ? 1 : 0);
  // On a high-density display the two sizes differ: a 360x640 window at scale 2 has a 720x1280
  // drawable.
  sdl.GL_GetDrawableSize(W(window_), &width_, &height_);
  sdl.GetWindowSize(W(window_), &windowW_, &windowH_);
  Screen::SetResolution(width_, height_);
  g_current = this;
  Log::Info(std::string("window ") + std::to_string(width_) + "x" + std::to_string(height_) + ", " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return true;
}

void Window::Close() {
  if (!window_) return;
  if (g_current == this) g_current = nullptr;
  // The context goes before the window it was made for.
  g_sdl->GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  g_sdl->DestroyWindow(W(window_));
  window_ = context_ = nullptr;
}

bool Window::CanOpen() {
  std::string why;
  if (!InitVideo(why)) return false;
  // The probe bypasses Open, so Current and the Screen size stay as they were.
  Window probe;
  WindowDef def;
  def.width = def.height = 16;
  def.visible = false;
  if (!probe.CreateWithContext(def, true) && !probe.CreateWithContext(def, false)) return false;
  probe.Close();
  return true;
}

// A known finger is looked up first so that it keeps its id from touch to release; a new one takes
// the lowest free slot. With fingers 1 and 2 down, lifting the first frees id 1 for the next
// finger while the other stays 2. A release still returns the id, for the caller's TouchUp. When
// all ten slots are taken, the id is -1.
void Window::MapFinger(long long sdlFinger, int& id, bool release) {
  // SDL finger ids are large and arbitrary: give each finger a small id from 1 (0 is the mouse).
  for (int i = 0; i < 10; ++i)
    if (fingerUsed_[i] && fingers_[i] == sdlFinger) {
      id = i + 1;
      if (release) fingerUsed_[i] = false;
      return;
    }
  for (int i = 0; i < 10; ++i)
    if (!fingerUsed_[i]) {
      fingerUsed_[i] = !release;
      fingers_[i] = sdlFinger;
      id = i + 1;
      return;
    }
  id = -1;
}

bool Window::PollEvents() {
  if (!window_) return false;
  const float sx = windowW_ > 0 ? static_cast<float>(width_) / windowW_ : 1.0f;
  const float sy = windowH_ > 0 ? static_cast<float>(height_) / windowH_ : 1.0f;
  // Scales window units to pixels and flips y, which SDL counts from the top. With a 360x640
  // window and a 720x1280 drawable, (100, 40) becomes (200, 1200).
  auto mousePoint = [&](int x, int y) { return Vector2{x * sx, static_cast<float>(height_) - y * sy}; };
  const SdlLibrary& sdl = *g_sdl;
  SDL_Event e;
  while (sdl.PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          sdl.GL_GetDrawableSize(W(window_), &width_, &height_);
          sdl.GetWindowSize(W(window_), &windowW_, &windowH_);
          Screen::SetResolution(width_, height_);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        KeyCode k;
        // Auto-repeat is dropped so a held key is pressed once. `k` is read only after KeyFor has
        // set it.
        if (!e.key.repeat && KeyFor(e.key.keysym.sym, k))
          e.type == SDL_KEYDOWN ? Input::PressKey(k) : Input::ReleaseKey(k);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const Vector2 p = mousePoint(e.button.x, e.button.y);
        // Left is 0 and right is 1; the middle button and any extra ones share 2.
        const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        Input::SetMousePosition(p);
        Input::SetMouseButton(button, down);
        if (button == 0) {
          // mouseDown_ keeps finger 0's downs and ups in pairs: a release whose press was not seen
          // here sends no TouchUp.
          if (down && !mouseDown_) Input::TouchDown(0, p);
          if (!down && mouseDown_) Input::TouchUp(0, p);
          mouseDown_ = down;
        }
        break;
      }
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        const Vector2 p = mousePoint(e.motion.x, e.motion.y);
        Input::SetMousePosition(p);
        if (mouseDown_) Input::TouchMove(0, p);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int id = -1;
        MapFinger(static_cast<long long>(e.tfinger.fingerId), id, e.type == SDL_FINGERUP);
        if (id < 0) break;
        // SDL gives finger positions as fractions of the window, so they scale by the drawable
        // size directly: y 0.25 at height 1280 becomes 960.
        const Vector2 p{e.tfinger.x * width_, (1.0f - e.tfinger.y) * height_};
        if (e.type == SDL_FINGERDOWN) Input::TouchDown(id, p);
        else if (e.type == SDL_FINGERMOTION) Input::TouchMove(id, p);
        else Input::TouchUp(id, p);
        break;
      }
      default: break;
    }
  }
  return !quit_;
}

void Window::Present() {
  if (!window_) return;
  // This must precede the swap, after which the back buffer's contents are undefined. The request
  // is cleared even if the write fails, so it is not repeated every frame.
  if (!pendingShot_.empty()) {
    SaveScreenshot(pendingShot_);
    pendingShot_.clear();
  }
  g_sdl->GL_SwapWindow(W(window_));
}

bool Window::SaveScreenshot(const std::string& path) const {
  if (!window_) {
    Log::Warning("screenshot " + path + " not written: no window");
    return false;
  }
  // The cast comes first so the product is computed in size_t; 720x1280 needs 3,686,400 bytes.
  std::vector<unsigned char> px(static_cast<std::size_t>(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // Blending can leave any alpha in the framebuffer, which would show as see-through patches in
  // the PNG.
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  // GL rows run bottom to top; PNG rows top to bottom.
  stbi_flip_vertically_on_write(1);
  std::string png;
  // The encoder may deliver its output in several pieces. The lambda captures nothing, as a C
  // callback requires, and gets the string through `to`.
  const auto append = [](void* to, void* bytes, int size) {
    static_cast<std::string*>(to)->append(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
  };
  const int encoded = stbi_write_png_to_func(append, &png, width_, height_, 4, px.data(), width_ * 4);
  // The flip is a global switch of the library, so it is put back for other PNG writers.
  stbi_flip_vertically_on_write(0);
  // Written as every file of ours is: whole or not at all, through no link planted at the name.
  const FileWriteResult written =
      encoded ? WriteFileAtomically(path, png) : FileWriteResult{false, "could not be encoded"};
  if (!written.ok) {
    Log::Warning("screenshot " + path + " " + written.reason);
    return false;
  }
  return true;
}

}  // namespace engine
