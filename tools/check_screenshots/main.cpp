// Checks the pictures a windowed match wrote, as a player would glance at them:
//   check_screenshots MENU MID END
// MENU: the menu is up (the picture is not blank and differs from the match behind it);
// MID: a frame of the match shows at least three group colours, and a group colour at a screen
// edge (a pointer to a leader out of sight); END: the result panel covers the match.
// Each picture's UI rectangles (PICTURE.rects, written with it) show no two elements of the
// screens meeting and none leaving the window.
// Prints what it found and exits 1 when a check fails.
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/ui/ui_rects.h"
#include "game/scenes/game_scene.h"
#include "game/scenes/hud.h"

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool Load(const char* path) {
    int n = 0;
    unsigned char* data = stbi_load(path, &w, &h, &n, 3);
    if (!data) return false;
    rgb.assign(data, data + static_cast<std::size_t>(w) * h * 3);
    stbi_image_free(data);
    return true;
  }
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

double LumaSpread(const Picture& p) {
  double sum = 0, sq = 0;
  const std::size_t n = p.rgb.size() / 3;
  for (std::size_t i = 0; i < n; ++i) {
    const double l = 0.299 * p.rgb[3 * i] + 0.587 * p.rgb[3 * i + 1] + 0.114 * p.rgb[3 * i + 2];
    sum += l;
    sq += l * l;
  }
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

/// Mean absolute difference per channel, 0..255.
double Difference(const Picture& a, const Picture& b) {
  if (a.rgb.size() != b.rgb.size()) return 255;
  double d = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) d += std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
  return d / static_cast<double>(a.rgb.size());
}

/// Whether a pixel has the hue of `c` under any lighting: same chromaticity, clearly coloured.
bool Matches(const unsigned char* px, const engine::Color& c) {
  const double r = px[0], g = px[1], b = px[2];
  const double m = std::sqrt(r * r + g * g + b * b);
  const double cm = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b);
  if (m < 40 || cm < 1e-3) return false;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  if ((mx - mn) / mx < 0.35) return false;  // greys, facades, asphalt
  const double cosine = (r * c.r + g * c.g + b * c.b) / (m * cm);
  return cosine > 0.995;
}

bool Coloured(const engine::Color& c) {
  const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  return mx > 0 && (mx - mn) / mx >= 0.35f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: check_screenshots MENU.png MID.png END.png\n");
    return 2;
  }
  Picture menu, mid, end;
  const char* names[] = {argv[1], argv[2], argv[3]};
  Picture* pics[] = {&menu, &mid, &end};
  for (int i = 0; i < 3; ++i) {
    if (!pics[i]->Load(names[i])) {
      std::printf("FAIL %s: cannot read the picture\n", names[i]);
      return 1;
    }
  }
  bool ok = true;
  auto check = [&ok](bool pass, const std::string& what) {
    std::printf("%s %s\n", pass ? "ok  " : "FAIL", what.c_str());
    ok = ok && pass;
  };

  for (int i = 0; i < 3; ++i)
    check(LumaSpread(*pics[i]) > 12, std::string(names[i]) + ": not blank (spread " +
                                          std::to_string(static_cast<int>(LumaSpread(*pics[i]))) + ")");
  check(Difference(menu, mid) > 8, "the menu differs from the match (" +
                                       std::to_string(static_cast<int>(Difference(menu, mid))) + ")");
  check(Difference(end, mid) > 8, "the result panel differs from the match (" +
                                      std::to_string(static_cast<int>(Difference(end, mid))) + ")");

  for (int i = 0; i < 3; ++i) {
    engine::UIRects rects;
    const std::string file = std::string(names[i]) + ".rects";
    if (!engine::LoadUIRects(file, rects)) {
      check(false, file + ": readable");
      continue;
    }
    check(rects.width == pics[i]->w && rects.height == pics[i]->h, file + ": the picture's window size");
    int shown = 0;
    for (const engine::UIRect& r : rects.rects) shown += r.canvas == kScreensCanvasName;
    const std::vector<std::string> faults = engine::UIRectFaults(rects, kScreensCanvasName);
    for (const std::string& f : faults) std::printf("     %s\n", f.c_str());
    check(shown > 0 && faults.empty(), std::string(names[i]) + ": " + std::to_string(shown) +
                                           " UI elements, none meeting another or leaving the window (" +
                                           std::to_string(faults.size()) + " faults)");
  }

  const std::vector<engine::Color> colours = RosterColours(10);
  int groupsSeen = 0, groupsAtEdge = 0;
  constexpr int kEdge = 70;  // pixels from a border where an edge pointer sits
  for (const engine::Color& c : colours) {
    if (!Coloured(c)) continue;
    int seen = 0, edge = 0;
    for (int y = 0; y < mid.h; ++y) {
      for (int x = 0; x < mid.w; ++x) {
        if (!Matches(mid.At(x, y), c)) continue;
        ++seen;
        if (x < kEdge || y < kEdge || x >= mid.w - kEdge || y >= mid.h - kEdge) ++edge;
      }
    }
    groupsSeen += seen >= 60;
    groupsAtEdge += edge >= 30;
  }
  check(groupsSeen >= 3, "group colours in the match: " + std::to_string(groupsSeen) + " (3 or more)");
  check(groupsAtEdge >= 1, "group colours at a screen edge: " + std::to_string(groupsAtEdge) + " (1 or more)");
  return ok ? 0 : 1;
}
