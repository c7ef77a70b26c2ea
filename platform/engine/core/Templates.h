#pragma once
// Templates ("prefabs"): named factory functions that build an object tree.
// Game code instantiates by name, so screens can be assembled from data.

#include <functional>
#include <string>

namespace engine {

class Object;

class Templates {
 public:
  using Factory = std::function<Object*(Object* parent)>;

  static void Register(const std::string& name, Factory factory);
  static bool Has(const std::string& name);
  // Null, with a logged error, for an unknown name.
  static Object* Instantiate(const std::string& name, Object* parent = nullptr);
  static void Clear();
};

}  // namespace engine
