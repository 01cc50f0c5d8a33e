#include "game/screens/mx_ui_manager.h"

#include "engine/core/engine.h"
#include "game/screens/mx_killed_by.h"
#include "game/screens/mx_time_out.h"
#include "game/screens/mx_verdict.h"

void Mx_UIManager::Show(bool menu, bool ingame, bool timeOut, bool killedBy, bool verdict) {
  if (menuPanel) menuPanel->SetActive(menu);
  if (ingamePanel) ingamePanel->SetActive(ingame);
  if (timeOutPanel) timeOutPanel->SetActive(timeOut);
  if (killedByPanel) killedByPanel->SetActive(killedBy);
  if (verdictPanel) verdictPanel->SetActive(verdict);
  // Disabled, not deactivated: the badges stay findable for a match started under the panel.
  if (markerCanvas) markerCanvas->SetEnabled(!timeOut && !killedBy && !verdict);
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

void Mx_UIManager::ShowVerdict(const MatchVerdict& verdict) {
  Show(false, false, false, false, true);
  if (auto* panel = engine::FindObjectOfType<Mx_Verdict>()) panel->Fill(verdict);
}
