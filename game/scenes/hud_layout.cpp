#include "game/scenes/hud_layout.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"

using engine::Vector2;

namespace {

constexpr float kMargin = 24;  // from the window's edges
constexpr float kGap = 16;     // between blocks
// The stage: a little below the feet (the shadow), a little above the crown.
constexpr float kStageBelow = 0.045f, kStageAbove = 0.01f, kStageWidth = 0.64f;

float Fit(float room, float need) { return need <= 0 ? 1.0f : std::clamp(room / need, 0.0f, 1.0f); }

struct Laying {
  Vector2 canvas;
  HudLayout out;
  void Put(HudBlock b, Vector2 centre, float scale) {
    HudSlot& s = out[b];
    s.centre = centre;
    s.scale = scale;
    s.size = HudBlockSize(b, canvas);
  }
  Vector2 Size(HudBlock b) const { return HudBlockSize(b, canvas); }
};

void LayOutMenu(Laying& l) {
  const float W = l.canvas.x, H = l.canvas.y, cx = W * 0.5f;
  const Vector2 stage = l.Size(HudBlock::MenuStage);
  const float stageBottom = H * (MenuFraming::feet - kStageBelow), stageTop = stageBottom + stage.y;
  l.Put(HudBlock::MenuStage, {cx, stageBottom + stage.y * 0.5f}, 1);

  // The corner chips, a little smaller on a narrow screen.
  const float kc = Fit(W, 720);
  const Vector2 score = l.Size(HudBlock::MenuScore) * kc, sound = l.Size(HudBlock::MenuSound) * kc;
  l.Put(HudBlock::MenuScore, {kMargin + score.x * 0.5f, H - kMargin - score.y * 0.5f}, kc);
  l.Put(HudBlock::MenuSound, {W - kMargin - sound.x * 0.5f, H - kMargin - sound.y * 0.5f}, kc);
  // The palette chip beside the sound chip, inward, and the difficulty beside that.
  const Vector2 palette = l.Size(HudBlock::MenuPalette) * kc;
  const float paletteRight = W - kMargin - sound.x - kGap * kc;
  l.Put(HudBlock::MenuPalette, {paletteRight - palette.x * 0.5f, H - kMargin - palette.y * 0.5f}, kc);
  const Vector2 level = l.Size(HudBlock::MenuDifficulty) * kc;
  const float levelRight = paletteRight - palette.x - kGap * kc;
  l.Put(HudBlock::MenuDifficulty, {levelRight - level.x * 0.5f, H - kMargin - level.y * 0.5f}, kc);
  const float rightBar = sound.x + palette.x + level.x + 2 * kGap * kc;
  const float barBottom = H - kMargin - std::max({score.y, sound.y, palette.y, level.y});

  // The title: between the chips when it fits there, else under them; always above the stage.
  const Vector2 header = l.Size(HudBlock::MenuHeader);
  const float besideWidth = W - 2 * (kMargin + std::max(score.x, rightBar) + kGap);
  const float kBeside = std::min(Fit(besideWidth, header.x), Fit(H - kMargin - stageTop - kGap, header.y));
  const float kUnder = std::min(Fit(W - 2 * kMargin, header.x), Fit(barBottom - stageTop - 2 * kGap, header.y));
  if (kBeside > kUnder) {
    const float top = H - kMargin;
    l.Put(HudBlock::MenuHeader, {cx, top - header.y * kBeside * 0.5f}, kBeside);
  } else {
    // Centred in the room between the chips and the stage.
    l.Put(HudBlock::MenuHeader, {cx, (barBottom + stageTop) * 0.5f}, kUnder);
  }

  // The arrows either side of the figure, at its middle.
  const float ka = kc;
  const Vector2 arrow = l.Size(HudBlock::MenuLeft) * ka;
  const float arrowY = stageBottom + stage.y * 0.5f;
  const float arrowX = stage.x * 0.5f + kGap + arrow.x * 0.5f;
  l.Put(HudBlock::MenuLeft, {cx - arrowX, arrowY}, ka);
  l.Put(HudBlock::MenuRight, {cx + arrowX, arrowY}, ka);

  // Under the figure's feet: the caption, the name and the rank.
  const Vector2 look = l.Size(HudBlock::MenuLook);
  const float kl = Fit(W - 2 * kMargin, look.x);
  const float lookTop = stageBottom - kGap * 0.5f, lookBottom = lookTop - look.y * kl;
  l.Put(HudBlock::MenuLook, {cx, lookTop - look.y * kl * 0.5f}, kl);

  // Play low, where a thumb rests, with the privacy link under it: stacked under the name
  // where there is room (portrait), else in the two bottom corners (landscape).
  const Vector2 play = l.Size(HudBlock::MenuPlay), privacy = l.Size(HudBlock::MenuPrivacy);
  const float room = lookBottom - kGap - kMargin;
  const float kStack = std::min(Fit(W - 2 * kMargin, play.x), Fit(room - kGap, play.y + privacy.y));
  if (kStack >= 0.88f) {
    const float privacyY = kMargin + privacy.y * kStack * 0.5f;
    // Play sits a little above the middle of what is left, nearer the thumb than the name.
    const float playLow = kMargin + privacy.y * kStack + kGap, playHigh = lookBottom - kGap;
    const float playY =
        std::min(playLow + (playHigh - playLow) * 0.35f + play.y * kStack * 0.5f, playHigh - play.y * kStack * 0.5f);
    l.Put(HudBlock::MenuPrivacy, {cx, privacyY}, kStack);
    l.Put(HudBlock::MenuPlay, {cx, playY}, kStack);
    return;
  }
  // Corners: clear of the name block either beside it or under it.
  const float lookHalf = look.x * kl * 0.5f;
  const float sideRoom = W * 0.5f - lookHalf - kGap - kMargin;
  const float kp = std::min(1.0f, std::max(Fit(sideRoom, play.x), Fit(room, play.y)));
  const float kq = std::min(1.0f, std::max(Fit(sideRoom, privacy.x), Fit(room, privacy.y)));
  l.Put(HudBlock::MenuPlay, {W - kMargin - play.x * kp * 0.5f, kMargin + play.y * kp * 0.5f}, kp);
  l.Put(HudBlock::MenuPrivacy, {kMargin + privacy.x * kq * 0.5f, kMargin + privacy.y * kq * 0.5f}, kq);
}

void LayOutInGame(Laying& l) {
  const float W = l.canvas.x, H = l.canvas.y;
  const Vector2 ranking = l.Size(HudBlock::GameRanking), time = l.Size(HudBlock::GameTime),
                kills = l.Size(HudBlock::GameKills);
  // The clock stays centred: the board and the kill count each get half the width beside it.
  const float half = W * 0.5f - kMargin - kGap;
  const float k = std::min(Fit(half, ranking.x + time.x * 0.5f), Fit(half, kills.x + time.x * 0.5f));
  const float top = H - kMargin;
  l.Put(HudBlock::GameRanking, {kMargin + ranking.x * k * 0.5f, top - ranking.y * k * 0.5f}, k);
  l.Put(HudBlock::GameTime, {W * 0.5f, top - time.y * k * 0.5f}, k);
  l.Put(HudBlock::GameKills, {W - kMargin - kills.x * k * 0.5f, top - kills.y * k * 0.5f}, k);
}

/// A heading, a body and a button, stacked in a column (spread over a tall screen), or, where
/// the screen is too low for that, the heading over the body with the button beside the body.
void LayOutResult(Laying& l, HudBlock heading, HudBlock body, HudBlock button) {
  const float W = l.canvas.x, H = l.canvas.y, cx = W * 0.5f;
  const Vector2 h = l.Size(heading), b = l.Size(body), p = l.Size(button);
  const float columnWidth = std::max({h.x, b.x, p.x});
  const float stackHeight = h.y + b.y + p.y;
  const float kStack = std::min(Fit(W - 2 * kMargin, columnWidth), Fit(H - 2 * kMargin - 2 * kGap, stackHeight));
  const float sideWidth = std::max(h.x, b.x) + kGap + p.x;
  const float kSide = std::min(Fit(W - 2 * kMargin, sideWidth), Fit(H - 2 * kMargin - kGap, h.y + b.y));
  if (kStack >= std::min(kSide, 0.9f)) {
    const float k = kStack;
    // Spare height goes between the blocks, up to a comfortable gap; the rest frames them.
    const float spare = H - 2 * kMargin - stackHeight * k;
    const float gap = std::min(spare / 4, 110.0f);
    float y = H * 0.5f + (stackHeight * k + 2 * gap) * 0.5f;
    l.Put(heading, {cx, y - h.y * k * 0.5f}, k);
    y -= h.y * k + gap;
    l.Put(body, {cx, y - b.y * k * 0.5f}, k);
    y -= b.y * k + gap;
    l.Put(button, {cx, y - p.y * k * 0.5f}, k);
    return;
  }
  const float k = kSide;
  const float left = cx - sideWidth * k * 0.5f;
  const float colX = left + std::max(h.x, b.x) * k * 0.5f;
  const float spare = H - 2 * kMargin - (h.y + b.y) * k;
  const float gap = std::min(spare / 3, 60.0f);
  float y = H * 0.5f + ((h.y + b.y) * k + gap) * 0.5f;
  l.Put(heading, {colX, y - h.y * k * 0.5f}, k);
  y -= h.y * k + gap;
  l.Put(body, {colX, y - b.y * k * 0.5f}, k);
  // The button beside the body, level with its bottom.
  l.Put(button, {left + (std::max(h.x, b.x) + kGap) * k + p.x * k * 0.5f, y - b.y * k + p.y * k * 0.5f}, k);
}

/// The verdict over the stopped match: above the middle, where the player's leader is not.
void LayOutVerdict(Laying& l) {
  const float W = l.canvas.x, H = l.canvas.y;
  const Vector2 v = l.Size(HudBlock::Verdict);
  const float k = std::min(Fit(W - 2 * kMargin, v.x), Fit(H * 0.36f, v.y));
  l.Put(HudBlock::Verdict, {W * 0.5f, H * 0.70f}, k);
}

}  // namespace

Vector2 HudBlockSize(HudBlock block, Vector2 canvas) {
  switch (block) {
    case HudBlock::MenuScore: return {240, 76};
    case HudBlock::MenuSound:
    case HudBlock::MenuPalette: return {88, 88};
    case HudBlock::MenuHeader: return {700, 180};
    case HudBlock::MenuStage: {
      const float h = canvas.y * (MenuFraming::height + kStageBelow + kStageAbove);
      return {canvas.y * MenuFraming::height * kStageWidth, h};
    }
    case HudBlock::MenuLeft:
    case HudBlock::MenuRight: return {108, 108};
    case HudBlock::MenuLook: return {360, 150};
    case HudBlock::MenuPlay: return {460, 140};
    case HudBlock::MenuPrivacy: return {360, 64};
    case HudBlock::MenuDifficulty: return {200, 76};
    case HudBlock::GameRanking: return {262, 150};
    case HudBlock::GameTime: return {190, 84};
    case HudBlock::GameKills: return {230, 100};
    case HudBlock::TimeOutHeading: return {700, 250};
    case HudBlock::TimeOutTable: return {660, 460};
    case HudBlock::TimeOutRestart: return {460, 204};  // PLAY AGAIN, WATCH REPLAY under it
    case HudBlock::KilledHeading: return {700, 250};
    case HudBlock::KilledVerdict: return {700, 280};
    case HudBlock::KilledRestart: return {460, 204};
    case HudBlock::Verdict: return {700, 260};
    case HudBlock::Count: break;
  }
  return {};
}

HudLayout LayOutHud(Vector2 canvas) {
  Laying l{canvas, {}};
  LayOutMenu(l);
  LayOutInGame(l);
  LayOutResult(l, HudBlock::TimeOutHeading, HudBlock::TimeOutTable, HudBlock::TimeOutRestart);
  LayOutResult(l, HudBlock::KilledHeading, HudBlock::KilledVerdict, HudBlock::KilledRestart);
  LayOutVerdict(l);
  return l.out;
}

void HudLayouter::Apply() {
  const float s = canvas ? canvas->scaleFactor() : 1.0f;
  const Vector2 size{static_cast<float>(engine::Screen::width()) / s, static_cast<float>(engine::Screen::height()) / s};
  applied_ = size;
  const HudLayout layout = LayOutHud(size);
  for (std::size_t i = 0; i < kHudBlockCount; ++i) {
    engine::RectTransform* rt = blocks[i].Get();
    if (!rt) continue;
    const HudSlot& slot = layout.slots[i];
    rt->SetAnchors({0, 0}, {0, 0});
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = slot.centre;
    rt->sizeDelta = slot.size;
    rt->transform().SetLocalScale({slot.scale, slot.scale, 1});
  }
}

void HudLayouter::Update() {
  const float s = canvas ? canvas->scaleFactor() : 1.0f;
  const Vector2 size{static_cast<float>(engine::Screen::width()) / s, static_cast<float>(engine::Screen::height()) / s};
  if (size != applied_) Apply();
}
