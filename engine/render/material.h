// A surface look shared by renderers: a name and a main colour ("_Color"). Materials are
// shared assets; two renderers show the same look exactly when they hold the same material.
#pragma once

#include <memory>
#include <string>

#include "engine/core/color.h"

namespace engine {

class Material {
 public:
  explicit Material(std::string name, Color color = Color::white()) : name(std::move(name)), color(color) {}

  std::string name;
  /// The main colour, alpha included; transparent when alpha < 1.
  Color color;

  /// A copy with its own identity, as a renderer makes for its own instance.
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(name + " (Instance)", color); }
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace engine
