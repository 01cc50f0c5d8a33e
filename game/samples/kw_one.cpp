#include "game/samples/kw_one.h"

#include "engine/core/object.h"
#include "game/samples/kw_three.h"

void Kw_one::Start() {
  // A missing link leaves the chain empty rather than failing.
  const Kw_three* three = gameObject().GetComponent<Kw_three>();
  engine::Object* target = three ? three->obj.Get() : nullptr;
  instance = target ? target->GetComponent<Kw_two>() : nullptr;
}
