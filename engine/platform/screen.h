// The size of the screen in pixels. The window sets it when it opens or resizes; headless
// runs keep the portrait phone default or set their own.
#pragma once

namespace engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 720;
  static constexpr int kDefaultHeight = 1280;

  static int width() { return width_; }
  static int height() { return height_; }
  /// Sizes below one pixel are clamped to one.
  static void SetResolution(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
  }

 private:
  static inline int width_ = kDefaultWidth;
  static inline int height_ = kDefaultHeight;
};

}  // namespace engine
