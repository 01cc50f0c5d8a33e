// The middle of a reference chain: names the object whose Kw_two a Kw_one looks up.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

class Kw_three : public engine::Component {
 public:
  engine::Handle<engine::Object> obj;
};
