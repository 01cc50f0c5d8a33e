// Holds the four full-screen panels and shows exactly one of them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

class Mx_UIManager : public engine::Component {
 public:
  engine::Handle<engine::Object> menuPanel;
  engine::Handle<engine::Object> ingamePanel;
  engine::Handle<engine::Object> timeOutPanel;
  engine::Handle<engine::Object> killedByPanel;

  void TimeOut() { Show(false, false, true, false); }
  void KilledBy() { Show(false, false, false, true); }

 private:
  void Show(bool menu, bool ingame, bool timeOut, bool killedBy);
};
