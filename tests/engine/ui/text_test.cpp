// A label's rim stays readable whatever colour the game gives the letters.
#include <gtest/gtest.h>

#include "engine/ui/text.h"

namespace {

using engine::Color;

// Each case gives the same dark rim to different letters and checks whether effectiveOutline()
// keeps it or swaps it for a light one. Brightness is not the strongest channel alone: deep blue
// has a full blue channel and still counts as dark.
TEST(TextRim, ADarkLabelGetsALightRimAndEveryOtherKeepsItsOwn) {
  const Color dark{0, 0, 0, 0.7f};
  struct Case {
    Color letters;
    bool contrast;
    bool lightRim;
  };
  const Case cases[] = {
      {{0.25f, 0.25f, 0.30f}, true, true},                                              // a charcoal group name
      {{0.00f, 0.00f, 1.00f}, true, true},                                              // deep blue
      {{0.05f, 0.05f, 0.05f, 0.5f}, true, true}, {{1.00f, 1.00f, 1.00f}, true, false},  // white
      {{0.95f, 0.20f, 0.20f}, true, false},                                             // a bright red
      {{0.60f, 0.30f, 0.90f}, true, false},                                             // violet
      {{0.25f, 0.25f, 0.30f}, false, false},                                            // asked for no contrast
  };
  for (const Case& c : cases) {
    engine::Text text;
    text.color = c.letters;
    text.outlineColor = dark;
    text.contrastOutline = c.contrast;
    const Color rim = text.effectiveOutline();
    SCOPED_TRACE(testing::Message() << c.letters.r << " " << c.letters.g << " " << c.letters.b);
    // Only the colour may change; the 0.7 alpha carries over to a light rim too.
    EXPECT_EQ(rim.a, dark.a) << "the rim keeps its strength";
    // The sum can reach 3 for white, so above 2.5 means nearly white without fixing the exact
    // shade.
    if (c.lightRim) EXPECT_GT(rim.r + rim.g + rim.b, 2.5f);
    else EXPECT_EQ(rim, dark);
  }
  // The outline colour is left at its default here, and the dark letters with contrast on must not
  // conjure up a rim.
  engine::Text none;
  none.color = {0.1f, 0.1f, 0.1f};
  none.contrastOutline = true;
  EXPECT_EQ(none.effectiveOutline(), Color::clear()) << "a label drawn without a rim gets none";
}

}  // namespace
