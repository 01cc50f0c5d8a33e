/*
 * Lets buttons and keys merely move the index, then wraps, applies and saves it in Update, and
 * only when it differs from the row last applied.
 */
#include "game/screens/kw_player_material_changer.h"

#include "engine/input/input.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/match/kw_game_manager.h"

void Kw_PlayerMaterialChanger::Start() {
  if (KwGameMangerInstance) data = KwGameMangerInstance->data;
  currentIndex = engine::PlayerPrefs::GetInt(kPreferenceKey, 0);
}

void Kw_PlayerMaterialChanger::Update() {
  using engine::Input;
  using engine::KeyCode;
  const int rows = static_cast<int>(data.size());
  if (rows < 2) return;  // no computer row to take a look from
  if (Input::GetKeyDown(KeyCode::Q)) leftButton();
  if (Input::GetKeyDown(KeyCode::E)) rightButton();
  // With 5 rows, 5 wraps to 1 and 0 wraps to 4. The result is never 0, so it differs from the
  // initial lastIndex and the stored look is applied at startup.
  if (currentIndex > rows - 1) currentIndex = 1;
  else if (currentIndex <= 0) currentIndex = rows - 1;
  if (currentIndex == lastIndex) return;

  const GroupRef& source = data[static_cast<std::size_t>(currentIndex)];
  // Returns before lastIndex is updated, so a missing row is tried again next frame.
  if (!source || !data[0]) return;
  const engine::MaterialRef mat = source->leaderMaterial;
  ChangeMaterial(mat);
  lastIndex = currentIndex;
  data[0]->leaderMaterial = mat;
  engine::PlayerPrefs::SetInt(kPreferenceKey, currentIndex);
}

void Kw_PlayerMaterialChanger::ChangeMaterial(const engine::MaterialRef& mat) {
  std::vector<engine::SkinnedMeshRenderer*> figures;
  gameObject().GetComponentsInChildren(figures, true);
  for (engine::SkinnedMeshRenderer* figure : figures) figure->SetSharedMaterial(mat);
}
