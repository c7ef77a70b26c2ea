#pragma once
// The unqualified class name of T ("SoundController"), used to name objects
// made on demand after their class.

#include <string>
#include <typeinfo>

namespace engine {

std::string DemangledName(const std::type_info& type);

template <class T>
const std::string& TypeName() {
  static const std::string name = DemangledName(typeid(T));
  return name;
}

}  // namespace engine
