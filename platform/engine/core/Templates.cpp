/*
 * Keeps a process-wide map from names to factories and builds objects by looking a name up and
 * calling its factory. Registering a name again replaces the earlier factory.
 */
#include "platform/engine/core/Templates.h"

#include <map>

#include "platform/engine/core/Debug.h"

namespace engine {
namespace {
// Held inside the function so that it is constructed on first use, even by registrations during
// static initialisation.
std::map<std::string, Templates::Factory>& Registry() {
  static std::map<std::string, Templates::Factory> registry;
  return registry;
}
}  // namespace

void Templates::Register(const std::string& name, Factory factory) { Registry()[name] = std::move(factory); }

bool Templates::Has(const std::string& name) { return Registry().count(name) > 0; }

Object* Templates::Instantiate(const std::string& name, Object* parent) {
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    Debug::LogError("Template not found: " + name);
    return nullptr;
  }
  return it->second(parent);
}

void Templates::Clear() { Registry().clear(); }

}  // namespace engine
