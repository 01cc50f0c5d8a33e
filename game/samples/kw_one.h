// The start of a reference chain: at start it follows the Kw_three on its own object to the
// object that names, and keeps the Kw_two found there.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/samples/kw_two.h"

class Kw_one : public engine::Component {
 public:
  /// Empty when a link of the chain is missing.
  engine::Handle<Kw_two> instance;

 protected:
  void Start() override;
};
