// Checks the pictures a windowed match wrote, as a player would glance at them:
//   check_screenshots MENU MID END
// MENU: the menu is up (the picture is not blank and differs from the match behind it);
// MID: a frame of the match shows at least three group colours, and a group colour at a screen
// edge (a pointer to a leader out of sight); END: the result panel covers the match.
// Each picture's UI rectangles (PICTURE.rects, written with it) show no two elements of the
// screens meeting and none leaving the window, no marker covering the player's leader (listed
// in MID's rectangles, where it must be), and no letters of the screens or the markers smaller
// than 12 px.
//   check_screenshots --differs-from MATCH KIND:PICTURE...
// Each PICTURE is a panel over the match, of the same size as the MATCH picture: it differs from
// the match as the result panel does, and shows its kind's own mark - KIND "ad": the ad panel's
// dark shade over most of the window and the ad's blue picture at its middle; KIND "card": a
// dimmed window with the panel's card colour over a good part of it (the rating panel, the update
// dialog); KIND "verdict": the verdict over the match, which shows around it undimmed, with its
// UI rectangles (PICTURE.rects) meeting nowhere.
// Prints what it found and exits 1 when a check fails.
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/ui/ui_rects.h"
#include "game/camera/kw_marker_layout.h"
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

double Luma(const unsigned char* px) { return 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2]; }

/// Share of the picture's pixels darker than `luma`.
double DarkShare(const Picture& p, double luma) {
  std::size_t dark = 0;
  const std::size_t n = p.rgb.size() / 3;
  for (std::size_t i = 0; i < n; ++i) dark += Luma(&p.rgb[3 * i]) < luma;
  return static_cast<double>(dark) / static_cast<double>(n);
}

/// Share of the pixels within a few levels of `c`, in the picture's middle `part` of its width
/// and height (1: the whole picture).
double ColourShare(const Picture& p, const engine::Color& c, double part) {
  const int x0 = static_cast<int>(p.w * (1 - part) / 2), x1 = p.w - x0;
  const int y0 = static_cast<int>(p.h * (1 - part) / 2), y1 = p.h - y0;
  const double r = c.r * 255, g = c.g * 255, b = c.b * 255;
  long near = 0, all = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x, ++all) {
      const unsigned char* px = p.At(x, y);
      near += std::abs(px[0] - r) < 14 && std::abs(px[1] - g) < 14 && std::abs(px[2] - b) < 14;
    }
  }
  return all ? static_cast<double>(near) / static_cast<double>(all) : 0;
}

std::string Percent(double share) { return std::to_string(static_cast<int>(std::lround(share * 100))) + "%"; }

/// Checks the UI rectangles written beside `picture`: its window's size, and no two elements of
/// the screens meeting or leaving the window.
/// The least size of letters on any screen, in pixels: readable on a small phone held at arm's length.
constexpr float kLeastTextPixels = 12;

template <class Check>
void CheckRects(const std::string& picture, const Picture& p, Check& check, bool leaderShown = false) {
  engine::UIRects rects;
  const std::string file = picture + ".rects";
  if (!engine::LoadUIRects(file, rects)) {
    check(false, file + ": readable");
    return;
  }
  check(rects.width == p.w && rects.height == p.h, file + ": the picture's window size");
  int shown = 0;
  for (const engine::UIRect& r : rects.rects) shown += r.canvas == kScreensCanvasName;
  const std::vector<std::string> faults = engine::UIRectFaults(rects, kScreensCanvasName);
  for (const std::string& f : faults) std::printf("     %s\n", f.c_str());
  check(shown > 0 && faults.empty(), picture + ": " + std::to_string(shown) +
                                         " UI elements, none meeting another or leaving the window (" +
                                         std::to_string(faults.size()) + " faults)");

  bool leader = false;
  for (const engine::UIRect& r : rects.rects) leader = leader || r.canvas == kLeaderCanvasName;
  if (leaderShown) check(leader, picture + ": the player's leader is listed among its rectangles");
  const std::vector<std::string> covers = engine::UIRectCovers(rects, kBadgeCanvasName, kLeaderCanvasName);
  for (const std::string& f : covers) std::printf("     %s\n", f.c_str());
  check(covers.empty(), picture + ": no marker covers the player's leader (" + std::to_string(covers.size()) + ")");

  std::vector<std::string> small = engine::UIRectSmallText(rects, kScreensCanvasName, kLeastTextPixels);
  const std::vector<std::string> smallMarkers = engine::UIRectSmallText(rects, kBadgeCanvasName, kLeastTextPixels);
  small.insert(small.end(), smallMarkers.begin(), smallMarkers.end());
  for (const std::string& f : small) std::printf("     %s\n", f.c_str());
  check(small.empty(), picture + ": no letters under " + std::to_string(static_cast<int>(kLeastTextPixels)) + " px (" +
                           std::to_string(small.size()) + ")");
}

/// The panels pictured over a match: --differs-from MATCH KIND:PICTURE...
int CheckPanels(int argc, char** argv) {
  Picture match;
  if (!match.Load(argv[2])) {
    std::printf("FAIL %s: cannot read the picture\n", argv[2]);
    return 1;
  }
  // The ad's picture plate and the panels' card, as the game draws them.
  constexpr engine::Color kAdPicture{0.25f, 0.45f, 0.95f, 1};
  constexpr engine::Color kCard{0.13f, 0.17f, 0.32f, 1};
  bool ok = true;
  auto check = [&ok](bool pass, const std::string& what) {
    std::printf("%s %s\n", pass ? "ok  " : "FAIL", what.c_str());
    ok = ok && pass;
  };
  const double matchDark = DarkShare(match, 40);
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t colon = arg.find(':');
    const std::string kind = colon == std::string::npos ? "" : arg.substr(0, colon);
    const std::string name = colon == std::string::npos ? arg : arg.substr(colon + 1);
    if (kind != "ad" && kind != "card" && kind != "verdict") {
      check(false, arg + ": a kind, ad:, card: or verdict:, before the picture");
      continue;
    }
    Picture p;
    if (!p.Load(name.c_str())) {
      check(false, name + ": cannot read the picture");
      continue;
    }
    check(p.w == match.w && p.h == match.h, name + ": the match picture's size");
    const double diff = Difference(p, match);
    check(diff > 8, name + ": differs from the match (" + std::to_string(static_cast<int>(diff)) + ")");
    const double dark = DarkShare(p, 40);
    if (kind == "ad") {
      check(dark > 0.6, name + ": the ad's shade darkens most of the window (" + Percent(dark) + " dark, the match " +
                            Percent(matchDark) + ")");
      const double blue = ColourShare(p, kAdPicture, 0.1);
      check(blue > 0.5, name + ": the ad's picture at the middle (" + Percent(blue) + ")");
    } else if (kind == "verdict") {
      check(dark < matchDark + 0.2, name + ": the match shows around the verdict, undimmed (" + Percent(dark) +
                                        " dark, the match " + Percent(matchDark) + ")");
      CheckRects(name, p, check);
    } else {
      check(dark > matchDark + 0.2,
            name + ": a shade dims the window (" + Percent(dark) + " dark, the match " + Percent(matchDark) + ")");
      const double card = ColourShare(p, kCard, 1);
      check(card > 0.18, name + ": the panel's card covers a good part of the window (" + Percent(card) +
                             ", the match " + Percent(ColourShare(match, kCard, 1)) + ")");
    }
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--differs-from") return CheckPanels(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: check_screenshots MENU.png MID.png END.png\n"
                 "       check_screenshots --differs-from MATCH.png ad:PICTURE.png|card:PICTURE.png...\n");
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
  check(Difference(menu, mid) > 8,
        "the menu differs from the match (" + std::to_string(static_cast<int>(Difference(menu, mid))) + ")");
  check(Difference(end, mid) > 8,
        "the result panel differs from the match (" + std::to_string(static_cast<int>(Difference(end, mid))) + ")");

  for (int i = 0; i < 3; ++i) CheckRects(names[i], *pics[i], check, i == 1);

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
