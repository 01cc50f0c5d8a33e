#include "game/scenes/hud.h"

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/audio_clip.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/kw_indicator.h"
#include "game/camera/kw_location_indicator.h"
#include "game/camera/kw_marker_layout.h"
#include "game/scenes/hud_icons.h"
#include "game/scenes/panel_kit.h"
#include "game/screens/mx_in_game.h"
#include "game/screens/mx_killed_by.h"
#include "game/screens/mx_menu.h"
#include "game/screens/mx_time_out.h"
#include "game/screens/mx_ui_manager.h"
#include "game/screens/mx_verdict.h"
#include "game/screens/watch_replay.h"

using engine::Color;
using engine::Handle;
using engine::Image;
using engine::Object;
using engine::RectTransform;
using engine::Text;
using engine::TextAnchor;
using engine::Vector2;

namespace {

// ---------------------------------------------------------------------------------------------
// Look

namespace look {
// The fourth number of each colour is its opacity. White, muted, ink and the medal colours are
// solid, while chip and shade let the scene show through.
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kMuted{0.78f, 0.83f, 0.93f, 1};
constexpr Color kGold{1.00f, 0.82f, 0.20f, 1};
constexpr Color kSilver{0.80f, 0.83f, 0.88f, 1};
constexpr Color kBronze{0.86f, 0.55f, 0.30f, 1};
constexpr Color kInk{0.06f, 0.08f, 0.16f, 1};
// The same dark blue as kInk at 72% opacity: the chip is a plate laid over the scene, and the ink
// is writing on the medals.
constexpr Color kChip{0.06f, 0.08f, 0.16f, 0.72f};
// Shade takes only the red, green and blue from here and brings its own alpha; the time-out
// backdrop uses the 0.88 as it stands.
constexpr Color kShade{0.02f, 0.03f, 0.10f, 0.88f};
constexpr Color kPlay{0.16f, 0.78f, 0.36f, 1};
constexpr Color kRestart{1.00f, 0.56f, 0.12f, 1};
constexpr Color kRim{0, 0, 0, 0.72f};
constexpr Color kKillCount{1.00f, 0.55f, 0.50f, 1};
}  // namespace look

// ---------------------------------------------------------------------------------------------
// Building blocks. Positions are reference pixels from the anchor; y is up.

// The shared blocks of the game's panels; the HUD adds its own below.
using panel_kit::FullScreen;
using panel_kit::kBottom;
using panel_kit::kCentre;
using panel_kit::kTop;
using panel_kit::Node;
using panel_kit::Place;
// Since y is up, 1 is the top edge, so offsets from this anchor go down the panel as negative y
// values.
constexpr Vector2 kTopLeft{0, 1};

/// A plate or a picture that takes no touches: the drag pad under it still gets the drag.
Image& Decor(const std::string& name, Object& parent, const Place& at, Color color, float radius = 0,
             engine::TextureRef sprite = nullptr) {
  // A radius of half the shorter side gives a full round: the 32 by 32 medals pass 16 and become
  // discs. Without a sprite the image is a plain plate of the colour.
  auto& image = Node(name, parent, at).AddComponent<Image>();
  image.color = color;
  image.cornerRadius = radius;
  image.sprite = std::move(sprite);
  // Must stay off, or the decoration would catch drags meant for the pad on the canvas below.
  image.raycastTarget = false;
  return image;
}

using panel_kit::Label;
using panel_kit::LabelStyle;
using panel_kit::TextButton;

/// A round button showing a picture; returns the button and, through `icon`, its picture.
engine::Button& IconButton(const std::string& name, Object& parent, const Place& at, Color color,
                           engine::TextureRef sprite, std::function<void()> onClick, Handle<Image>* icon = nullptr) {
  Object& o = Node(name, parent, at);
  auto& plate = o.AddComponent<Image>();
  plate.color = color;
  // Half the width makes a circle only when the size is square; a taller or wider button would get
  // rounded ends instead.
  plate.cornerRadius = at.size.x * 0.5f;
  // The picture is 62% of the plate, so a button 100 wide carries a picture 62 wide. Being a Decor
  // it takes no touches, which leaves them to the plate under it.
  Image& picture = Decor("Icon", o, {kCentre, {}, at.size * 0.62f}, look::kWhite, 0, std::move(sprite));
  // Callers that swap the picture later pass a handle to receive it; the sound button does, the
  // arrows leave it null.
  if (icon) *icon = picture;
  auto& button = o.AddComponent<engine::Button>();
  button.targetGraphic = plate;
  button.onClick.AddListener(std::move(onClick));
  return button;
}

/// Darkens the top or bottom of the screen, fading toward the middle.
void Shade(Object& panel, bool top, float height, float alpha) {
  Object& o = engine::CreateObject(top ? "Top Shade" : "Bottom Shade", &panel.transform());
  auto& rt = o.AddComponent<RectTransform>();
  // Both anchors lie on the same edge and span its full width, so the shade follows the panel's
  // width while its height stays fixed.
  rt.SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
  // The pivot sits on the anchored edge, so the height extends into the screen: a top shade of 560
  // covers the uppermost 560 reference pixels.
  rt.pivot = {0.5f, top ? 1.0f : 0.0f};
  // With stretched x anchors, a zero here means exactly the parent's width.
  rt.sizeDelta = {0, height};
  auto& image = o.AddComponent<Image>();
  image.color = Color{look::kShade.r, look::kShade.g, look::kShade.b, alpha};
  image.sprite = hud_icons::Fade(!top);
  image.raycastTarget = false;
}

/// A full-screen plate that takes every touch: behind a result, the match is over.
void Backdrop(Object& panel, Color color) {
  // Unlike Decor, this leaves the image's touch setting alone. Both result panels call it before
  // adding their blocks, so the buttons come after it among the panel's children.
  auto& image = FullScreen("Backdrop", panel).AddComponent<Image>();
  image.color = color;
}

// ---------------------------------------------------------------------------------------------
// Panels. Each is a few blocks that the layout places for the window's shape; inside a block,
// positions are from its centre at its design size.

/// A block's own node, at its design size; the layout moves and scales it.
Object& Block(HudBlock block, const std::string& name, Object& parent, HudRefs& refs) {
  Object& o = Node(name, parent, {kCentre, {}, HudBlockSize(block)});
  // The enum's value is the slot, so each block must be recorded once; a second call with the same
  // block would replace the first handle and leave that node without layout.
  refs.blocks[static_cast<std::size_t>(block)] = *o.GetComponent<RectTransform>();
  return o;
}
/// A widget built in place becomes a block.
void AsBlock(HudBlock block, const Object& widget, HudRefs& refs) {
  // For buttons, whose own node is the block. The widget must already have the block's design
  // size, as the callers ensure by passing HudBlockSize, and must carry a RectTransform.
  refs.blocks[static_cast<std::size_t>(block)] = *widget.GetComponent<RectTransform>();
}

void BuildMenu(Object& panel, HudRefs& refs) {
  auto& screen = panel.AddComponent<Mx_Menu>();
  const Handle<Mx_Menu> self = screen;
  refs.menu = self;
  screen.audioSource = refs.sound;
  Shade(panel, true, 560, 0.85f);
  Shade(panel, false, 620, 0.85f);

  Object& score = Block(HudBlock::MenuScore, "Score", panel, refs);
  // Room for a best of three digits beside the caption.
  Decor("Plate", score, {kCentre, {}, HudBlockSize(HudBlock::MenuScore)}, look::kChip, 38);
  Label("Caption", score, {{0, 0.5f}, {22, 0}, {100, 40}, {0, 0.5f}}, "SCORE",
        {24, look::kMuted, TextAnchor::MiddleLeft, false});
  screen.bestscoreTxt = Label("Value", score, {{1, 0.5f}, {-22, 0}, {96, 60}, {1, 0.5f}}, "0",
                              {40, look::kGold, TextAnchor::MiddleRight});

  screen.soundOn = hud_icons::SoundOn();
  screen.soundOff = hud_icons::SoundOff();
  AsBlock(HudBlock::MenuSound,
          IconButton(
              "Sound", panel, {kCentre, {}, HudBlockSize(HudBlock::MenuSound)}, look::kChip, screen.soundOn,
              [self] {
                if (self) self->SoundBtnPress();
              },
              &screen.sound)
              .gameObject(),
          refs);

  // The difficulty: a tap steps it.
  Object& level = Block(HudBlock::MenuDifficulty, "Difficulty", panel, refs);
  auto& levelHit = level.AddComponent<Image>();
  levelHit.color = Color::clear();  // the plate under the labels takes no touches; this does
  Decor("Plate", level, {kCentre, {}, HudBlockSize(HudBlock::MenuDifficulty)}, look::kChip, 38);
  // The caption's letters are 12 px on the smallest phone, where the chips are drawn at half size.
  Label("Caption", level, {kTop, {0, -5}, {180, 28}, {0.5f, 1}}, "LEVEL",
        {24, look::kMuted, TextAnchor::MiddleCenter, false});
  screen.difficultyTxt = Label("Value", level, {kBottom, {0, 5}, {180, 36}, {0.5f, 0}}, "NORMAL",
                               {28, look::kGold, TextAnchor::MiddleCenter});
  level.AddComponent<engine::Button>().onClick.AddListener([self] {
    if (self) self->DifficultyBtnPress();
  });
  // The palette switch: four dots in looks of the palette in use.
  {
    const Vector2 size = HudBlockSize(HudBlock::MenuPalette);
    Object& chip = Block(HudBlock::MenuPalette, "Palette", panel, refs);
    auto& plate = chip.AddComponent<Image>();
    plate.color = look::kChip;
    plate.cornerRadius = size.x * 0.5f;
    const Vector2 at[] = {{-14, 14}, {14, 14}, {-14, -14}, {14, -14}};
    for (std::size_t i = 0; i < screen.paletteDots.size(); ++i)
      screen.paletteDots[i] = Decor("Dot " + std::to_string(i + 1), chip, {kCentre, at[i], {24, 24}}, look::kWhite, 12);
    auto& button = chip.AddComponent<engine::Button>();
    button.targetGraphic = plate;
    button.onClick.AddListener([self] {
      if (self) self->PaletteBtnPress();
    });
  }

  Object& header = Block(HudBlock::MenuHeader, "Header", panel, refs);
  Label("Title", header, {kTop, {0, 0}, {700, 136}, {0.5f, 1}}, "THRONG",
        {118, look::kWhite, TextAnchor::MiddleCenter, true, 6});
  Label("Tagline", header, {kBottom, {0, 0}, {700, 38}, {0.5f, 0}}, "LEAD THE BIGGEST CROWD",
        {30, look::kGold, TextAnchor::MiddleCenter, true, 2});

  // The player's figure stands on the stage; nothing else may cover it.
  Block(HudBlock::MenuStage, "Stage", panel, refs);
  // The skin arrows either side of the figure; its look's caption, name and rank under its feet.
  AsBlock(
      HudBlock::MenuLeft,
      IconButton("Left", panel, {kCentre, {}, HudBlockSize(HudBlock::MenuLeft)}, look::kChip, hud_icons::Chevron(false),
                 [self] {
                   if (self) self->Left();
                 })
          .gameObject(),
      refs);
  AsBlock(HudBlock::MenuRight,
          IconButton("Right", panel, {kCentre, {}, HudBlockSize(HudBlock::MenuRight)}, look::kChip,
                     hud_icons::Chevron(true),
                     [self] {
                       if (self) self->Right();
                     })
              .gameObject(),
          refs);
  Object& lookBlock = Block(HudBlock::MenuLook, "Look", panel, refs);
  screen.lookCaption = Label("Look Caption", lookBlock, {kTop, {0, 0}, {360, 30}, {0.5f, 1}}, "CHOOSE YOUR LOOK",
                             {24, look::kMuted, TextAnchor::MiddleCenter, true, 2});
  screen.nameTxt = Label("Name", lookBlock, {kTop, {0, -34}, {320, 68}, {0.5f, 1}}, "You",
                         {58, look::kWhite, TextAnchor::MiddleCenter, true, 3});
  screen.rankTxt = Label("Rank", lookBlock, {kBottom, {0, 0}, {320, 34}, {0.5f, 0}}, "ROOKIE",
                         {26, look::kGold, TextAnchor::MiddleCenter, true, 2});

  refs.playButton = screen.playButton =
      TextButton("Play", panel, {kCentre, {}, HudBlockSize(HudBlock::MenuPlay)}, look::kPlay, "PLAY", 76, [self] {
        if (self) self->PlayBtnPress();
      });
  AsBlock(HudBlock::MenuPlay, screen.playButton->gameObject(), refs);

  Object& privacy = Block(HudBlock::MenuPrivacy, "Privacy Policy", panel, refs);
  auto& hit = privacy.AddComponent<Image>();
  hit.color = Color::clear();  // invisible, but it takes the tap
  Label("Caption", privacy, {kCentre, {}, HudBlockSize(HudBlock::MenuPrivacy)}, "Privacy Policy",
        {28, look::kMuted, TextAnchor::MiddleCenter, true, 2});
  privacy.AddComponent<engine::Button>().onClick.AddListener([self] {
    if (self) self->PrivacyPolicy();
  });
}

void BuildInGame(Object& panel, HudRefs& refs) {
  auto& display = panel.AddComponent<Mx_InGame>();
  refs.inGame = display;
  Shade(panel, true, 240, 0.55f);

  Object& board = Block(HudBlock::GameRanking, "Ranking", panel, refs);
  refs.markerFreePanels.emplace_back(*board.GetComponent<RectTransform>());
  Decor("Plate", board, {kCentre, {}, {262, 150}}, look::kChip, 22);
  const Color medals[] = {look::kGold, look::kSilver, look::kBronze};
  Handle<Text>* lines[] = {&display.player1, &display.player2, &display.player3};
  Handle<Image>* looks[] = {&display.look1, &display.look2, &display.look3};
  for (int i = 0; i < 3; ++i) {
    const float y = -28.0f - 46.0f * static_cast<float>(i);
    // A ring in the group's look around the medal, as on its badge.
    *looks[i] =
        Decor("Look " + std::to_string(i + 1), board, {kTopLeft, {9, y}, {42, 42}, {0, 0.5f}}, Color::clear(), 21);
    Decor("Medal " + std::to_string(i + 1), board, {kTopLeft, {14, y}, {32, 32}, {0, 0.5f}}, medals[i], 16);
    Label("Place " + std::to_string(i + 1), board, {kTopLeft, {14, y}, {32, 32}, {0, 0.5f}}, std::to_string(i + 1),
          {27, look::kInk, TextAnchor::MiddleCenter, false});
    *lines[i] = Label("Line " + std::to_string(i + 1), board, {kTopLeft, {56, y}, {196, 40}, {0, 0.5f}}, "",
                      {28, look::kWhite, TextAnchor::MiddleLeft, true, 2});
  }

  Object& clock = Block(HudBlock::GameTime, "Time", panel, refs);
  refs.markerFreePanels.emplace_back(*clock.GetComponent<RectTransform>());
  Decor("Plate", clock, {kCentre, {}, {190, 84}}, look::kChip, 42);
  display.timeTxt = Label("Value", clock, {kCentre, {0, 2}, {180, 64}}, "01:00", {52, look::kWhite});

  Object& kills = Block(HudBlock::GameKills, "Kills", panel, refs);
  refs.markerFreePanels.emplace_back(*kills.GetComponent<RectTransform>());
  Decor("Plate", kills, {kCentre, {}, HudBlockSize(HudBlock::GameKills)}, look::kChip, 28);
  Label("Caption", kills, {kTop, {0, -6}, {200, 34}, {0.5f, 1}}, "TOP KILLS",
        {27, look::kMuted, TextAnchor::MiddleCenter, false});
  display.killNumTxt = Label("Value", kills, {kBottom, {0, 6}, {150, 52}, {0.5f, 0}}, "0", {42, look::kKillCount});
}

}  // namespace

// Height of a row's centre above the table's centre: 115, 20, -75 and -170 for rows 0 to 3. There
// is no range check, so higher rows simply run on 95 lower each. It stands outside the unnamed
// namespaces so that other sources can link to it.
float ResultTableRowY(int row) { return 115.0f - 95.0f * static_cast<float>(row); }

namespace {

/// A result panel's top: how the match ended, the verdict's title and details, and how far the
/// next title is; the panel writes all but the caption.
void BuildResultHeading(HudBlock block, Object& panel, HudRefs& refs, const std::string& caption,
                        Handle<Text>& captionText, Handle<Text>& title, Handle<Text>& details, Handle<Text>& progress) {
  Object& heading = Block(block, "Heading", panel, refs);
  captionText = Label("Caption", heading, {kTop, {0, 0}, {700, 36}, {0.5f, 1}}, caption,
                      {30, look::kMuted, TextAnchor::MiddleCenter, true, 2});
  title = Label("Title", heading, {kTop, {0, -38}, {700, 118}, {0.5f, 1}}, "",
                {Mx_Verdict::kTitleFontSize, look::kGold, TextAnchor::MiddleCenter, true, 5});
  details = Label("Details", heading, {kTop, {0, -160}, {700, 44}, {0.5f, 1}}, "",
                  {Mx_Verdict::kDetailsFontSize, look::kWhite, TextAnchor::MiddleCenter, true, 2});
  progress = Label("Progress", heading, {kBottom, {0, 0}, {700, 36}, {0.5f, 0}}, "",
                   {Mx_Verdict::kProgressFontSize, look::kMuted, TextAnchor::MiddleCenter, true, 2});
}

/// The verdict alone over the stopped match: a plate with the title and the details.
void BuildVerdict(Object& panel, HudRefs& refs) {
  auto& verdict = panel.AddComponent<Mx_Verdict>();
  refs.verdict = verdict;
  Object& card = Block(HudBlock::Verdict, "Verdict", panel, refs);
  Decor("Plate", card, {kCentre, {}, HudBlockSize(HudBlock::Verdict)}, look::kChip, 40);
  verdict.title = Label("Title", card, {kCentre, {0, 34}, {660, 118}}, "",
                        {Mx_Verdict::kTitleFontSize, look::kGold, TextAnchor::MiddleCenter, true, 5});
  verdict.details = Label("Details", card, {kCentre, {0, -66}, {660, 48}}, "",
                          {Mx_Verdict::kDetailsFontSize, look::kWhite, TextAnchor::MiddleCenter, true, 2});
}

/// The player's own line in the table's free fourth row and columns; shown by the panel only
/// when the player is not among the three.
void BuildYourRank(Object& card, Mx_TimeOut& results) {
  // The fourth row, at -170, one step below the last of the three ranked rows.
  const float y = ResultTableRowY(3);
  // The node itself carries the row's height, so its children use y 0, and hiding this one node
  // hides the whole line. The x values repeat the table's columns and must change together with
  // them.
  Object& line = Node("Your Rank", card, {kCentre, {0, y}, {640, 76}});
  Decor("Plate", line, {kCentre, {}, {640, 76}}, Color{0.15f, 0.55f, 1.00f, 0.30f}, 38);
  Decor("Medal", line, {kCentre, {-260, 0}, {56, 56}}, look::kMuted, 28);
  results.yourPlace =
      Label("Place", line, {kCentre, {-260, 0}, {56, 56}}, "", {28, look::kInk, TextAnchor::MiddleCenter, false});
  results.yourName =
      Label("Name", line, {kCentre, {-190, 0}, {250, 56}, {0, 0.5f}}, "", {40, look::kWhite, TextAnchor::MiddleLeft});
  results.yourSize = Label("Size", line, {kCentre, {130, 0}, {110, 56}}, "", {42, look::kWhite});
  results.yourKills = Label("Kills", line, {kCentre, {250, 0}, {110, 56}}, "", {42, look::kKillCount});
  results.yourLine = line;
  // Hidden only after the handles are stored; the panel reaches the line through yourLine to show
  // it.
  line.SetActive(false);
}

/// The result panel's buttons: PLAY AGAIN, and under it a small WATCH REPLAY, shown while the
/// run is recorded. Built in every run, shown or not, so that a replay's scene holds the same
/// objects as the recorded one's.
Handle<engine::Button> BuildResultButtons(HudBlock block, Object& panel, HudRefs& refs, std::function<void()> restart) {
  const Vector2 size = HudBlockSize(block);
  Object& row = Node("Buttons", panel, {kCentre, {}, size});
  // Pivots at the middle: a button's position is where a finger (or the autopilot) taps it.
  constexpr Vector2 kAgain{460, 140}, kWatch{300, 52};
  engine::Button& again = TextButton("Restart", row, {kCentre, {0, (size.y - kAgain.y) * 0.5f}, kAgain}, look::kRestart,
                                     "PLAY AGAIN", 58, std::move(restart));
  engine::Button& watch = TextButton("Watch Replay", row, {kCentre, {0, (kWatch.y - size.y) * 0.5f}, kWatch},
                                     look::kMuted, "WATCH REPLAY", 26, [] { WatchReplay::requested = true; });
  watch.gameObject().SetActive(WatchReplay::available);
  row.AddComponent<WatchReplayButton>().button = watch.gameObject();
  AsBlock(block, row, refs);
  return again;
}

void BuildTimeOut(Object& panel, HudRefs& refs) {
  auto& results = panel.AddComponent<Mx_TimeOut>();
  const Handle<Mx_TimeOut> self = results;
  refs.timeOut = self;
  Backdrop(panel, look::kShade);

  BuildResultHeading(HudBlock::TimeOutHeading, panel, refs, "TIME UP!", results.endCaption, results.verdictTitle,
                     results.verdictDetails, results.progressLine);

  // Three ranked rows and room for a fourth under them.
  Object& card = Block(HudBlock::TimeOutTable, "Table", panel, refs);
  Decor("Plate", card, {kCentre, {}, HudBlockSize(HudBlock::TimeOutTable)}, Color{1, 1, 1, 0.08f}, 30);
  const LabelStyle header{26, look::kMuted, TextAnchor::MiddleCenter, false};
  const float headerY = ResultTableRowY(0) + 72;
  Label("Name Header", card, {kCentre, {-190, headerY}, {200, 30}, {0, 0.5f}}, "NAME",
        {26, look::kMuted, TextAnchor::MiddleLeft, false});
  Label("Size Header", card, {kCentre, {130, headerY}, {120, 30}}, "SIZE", header);
  Label("Kills Header", card, {kCentre, {250, headerY}, {120, 30}}, "KILLS", header);
  const Color medals[] = {look::kGold, look::kSilver, look::kBronze};
  Handle<Text>* names[] = {&results.name1, &results.name2, &results.name3};
  Handle<Text>* sizes[] = {&results.rank1, &results.rank2, &results.rank3};
  Handle<Text>* kills[] = {&results.kill1, &results.kill2, &results.kill3};
  for (int i = 0; i < 3; ++i) {
    const float y = ResultTableRowY(i);
    const std::string n = std::to_string(i + 1);
    Decor("Medal " + n, card, {kCentre, {-260, y}, {60, 60}}, medals[i], 30);
    Label("Place " + n, card, {kCentre, {-260, y}, {60, 60}}, n, {32, look::kInk, TextAnchor::MiddleCenter, false});
    *names[i] = Label("Name " + n, card, {kCentre, {-190, y}, {250, 56}, {0, 0.5f}}, "",
                      {40, look::kWhite, TextAnchor::MiddleLeft});
    *sizes[i] = Label("Size " + n, card, {kCentre, {130, y}, {110, 56}}, "", {42, look::kWhite});
    *kills[i] = Label("Kills " + n, card, {kCentre, {250, y}, {110, 56}}, "", {42, look::kKillCount});
  }

  BuildYourRank(card, results);

  refs.timeOutRestart = BuildResultButtons(HudBlock::TimeOutRestart, panel, refs, [self] {
    if (self) self->Restart();
  });
}

void BuildKilledBy(Object& panel, HudRefs& refs) {
  auto& result = panel.AddComponent<Mx_KilledBy>();
  const Handle<Mx_KilledBy> self = result;
  refs.killedBy = self;
  Backdrop(panel, Color{0.20f, 0.02f, 0.06f, 0.90f});

  Handle<Text> caption;
  BuildResultHeading(HudBlock::KilledHeading, panel, refs, "GAME OVER", caption, result.verdictTitle, result.yourResult,
                     result.progressLine);

  Object& verdict = Block(HudBlock::KilledVerdict, "Verdict", panel, refs);
  Label("Caption", verdict, {kTop, {0, 0}, {700, 40}, {0.5f, 1}}, "YOUR CROWD WAS TAKEN BY",
        {30, look::kMuted, TextAnchor::MiddleCenter, true, 2});
  Decor("Plate", verdict, {kCentre, {0, 30}, {520, 130}}, Color{0, 0, 0, 0.35f}, 65);
  result.Killedname = Label("Killer", verdict, {kCentre, {0, 30}, {500, 110}}, "",
                            {80, look::kKillCount, TextAnchor::MiddleCenter, true, 4});
  Label("Hint", verdict, {kBottom, {0, 0}, {700, 36}, {0.5f, 0}}, "Grow bigger before you pick a fight",
        {26, look::kMuted, TextAnchor::MiddleCenter, true, 2});

  refs.killedByRestart = BuildResultButtons(HudBlock::KilledRestart, panel, refs, [self] {
    if (self) self->Restart();
  });
}

// ---------------------------------------------------------------------------------------------
// Badges

/// A badge: the count in a pill of the group's colour with the leader's name over it, and an
/// arrow that points at the leader. Transparent until its set-up tints it.
Kw_Indicator& BuildBadge(int index, Object& canvas, const engine::TextureRef& arrow, float edge) {
  Object& badge = engine::CreateObject("Badge " + std::to_string(index), &canvas.transform());
  auto& indicator = badge.AddComponent<Kw_Indicator>();

  Object& pointer = Node("Arrow", badge, {kCentre, {}, {40, 40}});
  // Beyond the labels along the arrow's own up: below them while the leader is on screen (the
  // part is turned upside down), outward toward the leader at the edge.
  Image& head = Decor("Head", pointer, {kCentre, {0, 46}, {34, 34}}, Color::clear(), 0, arrow);
  indicator.imageRenders.emplace_back(head);

  Object& labels = Node("Labels", badge, {kCentre, {}, {120, 90}});
  // A ring in the colour of the group's look around the pill in the group's colour.
  indicator.lookSwatch = Decor("Look", labels, {kCentre, {}, {106, 64}}, Color::clear(), 32);
  indicator.fullOnly.emplace_back(indicator.lookSwatch->gameObject());
  Image& pill = Decor("Pill", labels, {kCentre, {}, {92, 50}}, Color::clear(), 25);
  indicator.imageRenders.emplace_back(pill);
  indicator.pill = *pill.GetComponent<RectTransform>();
  // Room for a pointer's initials beside the count.
  indicator.onScreenText =
      Label("Count", labels, {kCentre, {0, 1}, {120, 50}}, "", {34, look::kWhite, TextAnchor::MiddleCenter, true, 2});
  // As wide as the marker's box, which keeps markers apart.
  Text& name = Label("Name", labels, {kCentre, {0, 46}, {132, 34}}, "",
                     {26, Color::clear(), TextAnchor::MiddleCenter, true, 2.5f});
  indicator.onScreenName = name;
  indicator.fullOnly.emplace_back(name.gameObject());

  auto& marker = badge.AddComponent<Kw_LocationIndicator>();
  marker.UiRotational = pointer.transform();
  marker.UiStational = labels.transform();
  marker.offScreenPositionOffset = edge;
  // The labels a little over the leader's head, the arrow right under them pointing down.
  marker.onScreenPositionOffset = {0, 34, 0};
  marker.onScreenPositionOffsetArrow = {0, 0, 0};
  marker.SetEnabled(false);
  indicator.locationIndicator = marker;
  return indicator;
}

}  // namespace

HudRefs BuildHud(const HudDef& def) {
  HudRefs refs;

  Object& badgeCanvas = engine::CreateObject(kBadgeCanvasName);
  badgeCanvas.AddComponent<engine::Canvas>().sortingOrder = def.badgeSortingOrder;
  badgeCanvas.AddComponent<RectTransform>();
  const engine::TextureRef arrow = hud_icons::Arrow();
  for (int i = 0; i < def.badges; ++i) refs.badges.emplace_back(BuildBadge(i, badgeCanvas, arrow, def.markerEdge));

  Object& canvas = engine::CreateObject(kScreensCanvasName);
  canvas.AddComponent<engine::Canvas>().sortingOrder = def.panelSortingOrder;
  canvas.AddComponent<RectTransform>();
  auto& ui = canvas.AddComponent<Mx_UIManager>();
  refs.ui = ui;

  auto& sound = canvas.AddComponent<engine::AudioSource>();
  sound.clip = engine::AudioClip::Ambience();
  sound.loop = true;
  refs.sound = sound;

  // Written by the timer, shown by nobody: the display copies it.
  Object& timerText = engine::CreateObject("Timer Text", &canvas.transform());
  refs.timerText = timerText.AddComponent<Text>();
  timerText.SetActive(false);

  Object& menuPanel = FullScreen("MenuPanel", canvas);
  Object& ingame = FullScreen("InGamePanel", canvas);
  Object& timeOut = FullScreen("TimeOutPanel", canvas);
  Object& killed = FullScreen("KilledByPanel", canvas);
  Object& verdictPanel = FullScreen("VerdictPanel", canvas);
  ui.verdictPanel = verdictPanel;
  ui.menuPanel = menuPanel;
  ui.ingamePanel = ingame;
  ui.timeOutPanel = timeOut;
  ui.killedByPanel = killed;

  BuildMenu(menuPanel, refs);
  BuildInGame(ingame, refs);
  BuildTimeOut(timeOut, refs);
  BuildKilledBy(killed, refs);
  BuildVerdict(verdictPanel, refs);
  auto& layouter = canvas.AddComponent<HudLayouter>();
  layouter.canvas = *canvas.GetComponent<engine::Canvas>();
  layouter.blocks = refs.blocks;
  layouter.Apply();
  refs.layouter = layouter;

  ui.markerCanvas = *badgeCanvas.GetComponent<engine::Canvas>();
  auto& markerLayout = badgeCanvas.AddComponent<Kw_MarkerLayout>();
  for (const auto& badge : refs.badges) markerLayout.markers.push_back(badge->locationIndicator);
  markerLayout.panels = refs.markerFreePanels;
  refs.markerLayout = markerLayout;
  ingame.SetActive(false);
  timeOut.SetActive(false);
  killed.SetActive(false);
  verdictPanel.SetActive(false);
  return refs;
}
