#include "game/screens/mx_ui_manager.h"

#include "engine/core/engine.h"
#include "game/screens/mx_killed_by.h"
#include "game/screens/mx_time_out.h"

void Mx_UIManager::Show(bool menu, bool ingame, bool timeOut, bool killedBy) {
  if (menuPanel) menuPanel->SetActive(menu);
  if (ingamePanel) ingamePanel->SetActive(ingame);
  if (timeOutPanel) timeOutPanel->SetActive(timeOut);
  if (killedByPanel) killedByPanel->SetActive(killedBy);
  // Disabled, not deactivated: the badges stay findable for a match started under the panel.
  if (markerCanvas) markerCanvas->SetEnabled(!timeOut && !killedBy);
}

// The panel is found once shown: only active objects are found.
void Mx_UIManager::ShowTimeOut() {
  TimeOut();
  if (auto* panel = engine::FindObjectOfType<Mx_TimeOut>()) panel->TimeOutPanelActivate();
}

void Mx_UIManager::ShowKilledBy() {
  KilledBy();
  if (auto* panel = engine::FindObjectOfType<Mx_KilledBy>()) panel->KilledByMethod();
}
