#pragma once
// A remotely configurable settings record of class T (a struct described with
// BOOST_DESCRIBE_STRUCT; its field names are the JSON names).
// - DefaultInstance: the text resource named after T (assets/resources/T.json)
//   read once, or a T with its built-in values when there is none.
// - Instance: the title-data entry named after T once the backend has
//   delivered title data; until then, or when the entry yields nothing,
//   DefaultInstance. Once read from title data it stays for the run.
// Main thread only.

#include <optional>
#include <string>

#include "game/util/JsonFields.h"
#include "game/util/Resources.h"
#include "game/util/TitleData.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/TypeName.h"

namespace truco {

template <class T>
class ConfigData {
 public:
  static const T& Instance() {
    auto& instance = InstanceSlot();
    if (!instance) {
      if (auto entry = TitleData::Entry(Name())) instance = ParseNamed(*entry, "title data");
      if (!instance) return DefaultInstance();
    }
    return *instance;
  }

  static const T& DefaultInstance() {
    auto& defaults = DefaultSlot();
    if (!defaults) defaults = FromResource();
    return *defaults;
  }

  // Makes Instance the resource's record (or the built-in values).
  static void LoadDefault() { InstanceSlot() = FromResource(); }

  // Forgets both records (sign-out, tests).
  static void Reset() {
    InstanceSlot().reset();
    DefaultSlot().reset();
  }

  static const std::string& Name() { return engine::TypeName<T>(); }

 private:
  static std::optional<T>& InstanceSlot() {
    static std::optional<T> instance;
    return instance;
  }
  static std::optional<T>& DefaultSlot() {
    static std::optional<T> defaults;
    return defaults;
  }

  static T FromResource() {
    if (auto text = Resources::LoadText(Name())) {
      if (auto record = ParseNamed(*text, "resource")) return *record;
    }
    return T{};
  }

  static std::optional<T> ParseNamed(const std::string& text, const char* source) {
    if (text.empty()) return std::nullopt;
    auto record = JsonFields::Parse<T>(text);
    if (!record) engine::Debug::LogWarning("ConfigData failed parse name=" + Name() + " source=" + source);
    return record;
  }
};

}  // namespace truco
