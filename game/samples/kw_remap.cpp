/*
 * Remaps linearly without clamping: 4 from (0, 10) onto (0, 1) gives Val 40 and Percentage 60.
 */
#include "game/samples/kw_remap.h"

void Kw_Remap::Remap() {
  Val = (range2.x + (current - range1.x) / (range1.y - range1.x) * (range2.y - range2.x)) * 100;
  Percentage = 100 - Val;
}
