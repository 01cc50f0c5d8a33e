/*
 * Creates one object with the boot manager and fills in its fields from two sources, the caller's
 * definition and the engine's settings, then adds the feed reader beside it.
 */
#include "game/scenes/boot_scene.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/settings.h"
#include "game/promotion/ad_manager.h"
#include "game/promotion/xml_reader.h"

void BuildBootScene(const BootSceneDef& def) {
  const engine::Settings& s = engine::Settings::Get();
  engine::Object& o = engine::CreateObject("Boot");
  AdManager& m = o.AddComponent<AdManager>();
  m.NextSceneToload = def.nextScene;
  // The settings, not the definition, decide the wait.
  m.timetoload = static_cast<float>(s.bootWaitSeconds);
  m.IsPortrait = def.portrait;
  m.channelName = static_cast<ChannelName>(s.promoChannel);
  m.serviceGameID = s.videoAdsGameId;
  m.isDebug = def.debugPanel;
  // The feed reader goes on with the manager into the game scene.
  o.AddComponent<XMLReader>();
}
