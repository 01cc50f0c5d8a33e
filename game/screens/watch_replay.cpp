/*
 * Polls the program's flag on each update and calls SetActive only when the button's state
 * differs.
 */
#include "game/screens/watch_replay.h"

bool WatchReplay::available = false;
bool WatchReplay::requested = false;

void WatchReplayButton::Update() {
  engine::Object* b = button.Get();
  if (b && b->activeSelf() != WatchReplay::available) b->SetActive(WatchReplay::available);
}
