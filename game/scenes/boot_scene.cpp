#include "game/scenes/boot_scene.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/settings.h"
#include "game/boot/ad_manager.h"

void BuildBootScene(const BootSceneDef& def) {
  const engine::Settings& s = engine::Settings::Get();
  engine::Object& o = engine::CreateObject("Boot");
  AdManager& m = o.AddComponent<AdManager>();
  m.NextSceneToload = def.nextScene;
  m.timetoload = static_cast<float>(s.bootWaitSeconds);
  m.IsPortrait = def.portrait;
  m.channelName = static_cast<ChannelName>(s.promoChannel);
  m.serviceGameID = s.videoAdsGameId;
  m.isDebug = def.debugPanel;
}
