// SDL is opened at the first window or sound: a missing or wrong library is a reason, never a
// crash, and the build's own library opens with every function bound.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/sdl_library.h"

namespace {

TEST(SdlLibraryTest, AMissingOrWrongLibraryIsAReasonWithNothingBound) {
  struct Case {
    const char* soname;
    const char* reason;
  };
  for (const Case c : {Case{"libno-such-window-library.so.9", "the window and sound library could not be opened"},
                       // a real library, but not SDL: the first function it lacks stops the binding
                       Case{"libm.so.6", "the window and sound library libm.so.6 lacks a function"}}) {
    SCOPED_TRACE(c.soname);
    engine::SdlLibrary lib;
    std::string why;
    EXPECT_FALSE(engine::SdlLibrary::Open(c.soname, lib, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(lib.GetError, nullptr);
    EXPECT_EQ(lib.FreeWAV, nullptr);
  }
}

TEST(SdlLibraryTest, TheBuildsLibraryOpensWholeOnceAndStaysMapped) {
  std::string why = "stale";
  const engine::SdlLibrary* sdl = engine::SdlLibrary::Get(why);
  ASSERT_NE(sdl, nullptr) << why;
  EXPECT_TRUE(why.empty()) << why;
  EXPECT_EQ(engine::SdlLibrary::Get(why), sdl) << "one table for the process";
  EXPECT_TRUE(engine::SdlLibrary::Mapped());
  EXPECT_TRUE(engine::SdlLibrary::Opened());
  // Calls go to the real library: a memory stream reads back as a WAV and fails as one.
  const char junk[] = "not a wav";
  SDL_RWops* rw = sdl->RWFromConstMem(junk, sizeof junk);
  ASSERT_NE(rw, nullptr);
  SDL_AudioSpec format;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  EXPECT_EQ(sdl->LoadWAV_RW(rw, 1, &format, &buf, &len), nullptr);
  EXPECT_STRNE(sdl->GetError(), "");
  EXPECT_EQ(sdl->WasInit(SDL_INIT_VIDEO), 0u) << "opening binds; it starts no subsystem";
}

}  // namespace
