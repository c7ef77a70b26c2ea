/*
 * Keeps one set of named texts for the whole process, in an optional so that "never delivered"
 * stays distinct from "delivered but empty".
 */
#include "game/util/TitleData.h"

namespace truco {
namespace {

std::optional<std::map<std::string, std::string>>& Delivered() {
  static std::optional<std::map<std::string, std::string>> entries;
  return entries;
}

}  // namespace

// Replaces the whole set: names from an earlier delivery do not carry over.
void TitleData::Deliver(std::map<std::string, std::string> entries) { Delivered() = std::move(entries); }

void TitleData::Clear() { Delivered().reset(); }

bool TitleData::IsDelivered() { return Delivered().has_value(); }

std::optional<std::string> TitleData::Entry(const std::string& name) {
  if (!Delivered()) return std::nullopt;
  auto it = Delivered()->find(name);
  return it == Delivered()->end() ? std::string() : it->second;
}

}  // namespace truco
