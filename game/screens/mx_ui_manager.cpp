#include "game/screens/mx_ui_manager.h"

void Mx_UIManager::Show(bool menu, bool ingame, bool timeOut, bool killedBy) {
  if (menuPanel) menuPanel->SetActive(menu);
  if (ingamePanel) ingamePanel->SetActive(ingame);
  if (timeOutPanel) timeOutPanel->SetActive(timeOut);
  if (killedByPanel) killedByPanel->SetActive(killedBy);
  // Disabled, not deactivated: the badges stay findable for a match started under the panel.
  if (markerCanvas) markerCanvas->SetEnabled(!timeOut && !killedBy);
}
