// Linear remapping of a value from one range onto another.
#pragma once

struct ExtensionMethods {
  static float Remap(float value, float from1, float to1, float from2, float to2) {
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
  }
  /// Clamps only the upper end: a result below from2 is returned as it is.
  static float RemapClamped(float value, float from1, float to1, float from2, float to2) {
    const float r = Remap(value, from1, to1, from2, to2);
    return r > to2 ? to2 : r;
  }
};
