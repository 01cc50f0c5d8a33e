#include "game/screens/kw_player_material_changer.h"

#include "engine/input/input.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/core/engine.h"
#include "game/match/kw_game_manager.h"
#include "game/screens/menu_screen.h"

void Kw_PlayerMaterialChanger::Start() {
  if (KwGameMangerInstance) data = KwGameMangerInstance->data;
  currentIndex = engine::PlayerPrefs::GetInt(kPreferenceKey, 0);
}

void Kw_PlayerMaterialChanger::Update() {
  using engine::Input;
  using engine::KeyCode;
  const int rows = static_cast<int>(data.size());
  if (rows < 2) return;  // no computer row to take a look from
  const int last = rows - 1 + static_cast<int>(earnedLooks.size());
  if (Input::GetKeyDown(KeyCode::Q)) leftButton();
  if (Input::GetKeyDown(KeyCode::E)) rightButton();
  // Which way a locked look is passed over: the way the choice went. A first run wraps to the
  // top end and comes down from there to the last row.
  int way = currentIndex < lastIndex ? -1 : 1;
  if (currentIndex > last) {
    currentIndex = 1;
    way = 1;
  } else if (currentIndex <= 0) {
    currentIndex = last;
    way = -1;
  }
  if (currentIndex == lastIndex) return;

  const PlayerProgress record = PlayerProgress::Get();
  if (const EarnedLook* refused = Locked(currentIndex, record) ? EarnedAt(currentIndex) : nullptr) {
    // The rows' looks are free, so the walk ends within one lap.
    const std::string note = refused->name + " LOOK: " + refused->unlock.Reason();
    for (int i = 0; i < last && Locked(currentIndex, record); ++i) {
      currentIndex += way;
      if (currentIndex > last) currentIndex = 1;
      else if (currentIndex <= 0) currentIndex = last;
    }
    // Said only for a step the player made, not for a stored choice read as the game starts.
    if (lastIndex > 0)
      if (auto* menu = engine::FindObjectOfType<MenuScreen>()) menu->ShowLookNote(note);
    if (currentIndex == lastIndex) return;
  }

  if (!data[0]) return;
  engine::MaterialRef mat;
  if (const EarnedLook* earned = EarnedAt(currentIndex)) {
    mat = earned->material;
  } else {
    const GroupRef& source = data[static_cast<std::size_t>(currentIndex)];
    if (!source) return;
    mat = source->leaderMaterial;
  }
  ChangeMaterial(mat);
  lastIndex = currentIndex;
  data[0]->leaderMaterial = mat;
  engine::PlayerPrefs::SetInt(kPreferenceKey, currentIndex);
}

const EarnedLook* Kw_PlayerMaterialChanger::EarnedAt(int index) const {
  const int first = static_cast<int>(data.size());
  if (index < first || index - first >= static_cast<int>(earnedLooks.size())) return nullptr;
  return &earnedLooks[static_cast<std::size_t>(index - first)];
}

bool Kw_PlayerMaterialChanger::Locked(int index, const PlayerProgress& record) const {
  const EarnedLook* look = EarnedAt(index);
  return look && !look->unlock.MetBy(record);
}

void Kw_PlayerMaterialChanger::ChangeMaterial(const engine::MaterialRef& mat) {
  std::vector<engine::SkinnedMeshRenderer*> figures;
  gameObject().GetComponentsInChildren(figures, true);
  for (engine::SkinnedMeshRenderer* figure : figures) figure->SetSharedMaterial(mat);
}
