#include "platform/engine/store/KeyValueStore.h"

#include <boost/json.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/engine/core/Debug.h"
#include "platform/engine/store/DataDirectory.h"

namespace engine {
namespace json = boost::json;
namespace {

constexpr int kFormat = 1;
std::unique_ptr<KeyValueStore>& DefaultSlot() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

}  // namespace

KeyValueStore::KeyValueStore(Options options) : options_(std::move(options)) {
  if (!options_.path.empty()) {
    // Another store on the file (the one this replaces) may still be writing it.
    AtomicFileWriter::FlushWritersOf(options_.path);
    writer_ = std::make_unique<AtomicFileWriter>(AtomicFileWriter::Options{options_.path, options_.beforeRename});
  }
  Load();
}

KeyValueStore::~KeyValueStore() = default;

KeyValueStore& KeyValueStore::Default() {
  auto& slot = DefaultSlot();
  if (!slot) slot = std::make_unique<KeyValueStore>(Options{DataDirectory::Path() + "/store.json", nullptr});
  return *slot;
}

void KeyValueStore::SetDefault(std::unique_ptr<KeyValueStore> store) {
  auto& slot = DefaultSlot();
  if (slot && slot->dirty()) slot->Save();
  slot = std::move(store);
}

void KeyValueStore::Load() {
  if (options_.path.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(options_.path, ec)) return;
  std::ifstream in(options_.path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string reason;
  std::map<std::string, Value> loaded;
  if (!in.good() && !in.eof()) {
    reason = "unreadable";
  } else {
    json::error_code jec;
    json::value doc = json::parse(buffer.str(), jec);
    if (jec || !doc.is_object() || !doc.as_object().contains("values") ||
        !doc.as_object().at("values").is_object()) {
      reason = jec ? jec.message() : "not a store document";
    } else {
      for (auto& [key, entry] : doc.as_object().at("values").as_object()) {
        const json::object* e = entry.if_object();
        if (!e || !e->contains("t") || !e->contains("v") || !e->at("t").is_string()) {
          reason = "bad entry " + std::string(key);
          break;
        }
        std::string_view kind = e->at("t").as_string();
        const json::value& v = e->at("v");
        if (kind == "i" && (v.is_int64() || v.is_uint64())) {
          // A number the type cannot hold is damage, not a value to wrap:
          // 4294967396 coins must not load as 100.
          const bool fits = v.is_int64() && v.as_int64() >= std::numeric_limits<std::int32_t>::min() &&
                            v.as_int64() <= std::numeric_limits<std::int32_t>::max();
          if (!fits) {
            reason = "entry " + std::string(key) + " is out of range for an integer (" + json::serialize(v) + ")";
            break;
          }
          loaded[std::string(key)] = std::int32_t(v.as_int64());
        } else if (kind == "f" && (v.is_double() || v.is_int64()))
          loaded[std::string(key)] = float(v.is_double() ? v.as_double() : double(v.as_int64()));
        else if (kind == "s" && v.is_string())
          loaded[std::string(key)] = std::string(v.as_string());
        else {
          reason = "bad entry " + std::string(key);
          break;
        }
      }
    }
  }
  if (reason.empty()) {
    values_ = std::move(loaded);
    return;
  }
  // Keep the damaged file for a person to look at; never overwrite an older one.
  for (int n = 1;; ++n) {
    std::string aside = options_.path + ".damaged-" + std::to_string(n);
    if (!std::filesystem::exists(aside, ec)) {
      std::filesystem::rename(options_.path, aside, ec);
      quarantined_ = aside;
      break;
    }
  }
  Debug::LogError("KeyValueStore: " + options_.path + " is damaged (" + reason + "); kept as " + quarantined_ +
                  ", starting with an empty store");
}

std::int32_t KeyValueStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : defaultValue;
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : defaultValue;
}

void KeyValueStore::SetInt(const std::string& key, std::int32_t value) {
  values_[key] = value;
  dirty_ = true;
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
  values_[key] = value;
  dirty_ = true;
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  dirty_ = true;
}

bool KeyValueStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }

void KeyValueStore::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

void KeyValueStore::DeleteAll() {
  values_.clear();
  dirty_ = true;
}

std::string KeyValueStore::Serialize() const {
  json::object entries;
  for (auto& [key, value] : values_) {
    json::object e;
    if (auto* i = std::get_if<std::int32_t>(&value)) {
      e["t"] = "i";
      e["v"] = *i;
    } else if (auto* f = std::get_if<float>(&value)) {
      e["t"] = "f";
      // JSON has no infinity or NaN; keep the file readable whatever was stored.
      e["v"] = std::isfinite(*f) ? double(*f) : 0.0;
    } else {
      e["t"] = "s";
      e["v"] = std::get<std::string>(value);
    }
    entries[key] = std::move(e);
  }
  json::object doc;
  doc["format"] = kFormat;
  doc["values"] = std::move(entries);
  return json::serialize(doc);
}

void KeyValueStore::ReportWriteErrors() {
  for (const std::string& line : writer_->TakeErrors()) Debug::LogError("KeyValueStore: " + line);
}

bool KeyValueStore::Save() {
  if (!writer_) {
    dirty_ = false;
    return true;
  }
  const bool ok = writer_->Write(Serialize());
  ReportWriteErrors();
  if (ok) dirty_ = false;
  return ok;
}

void KeyValueStore::SaveSoon() {
  if (!writer_) {
    dirty_ = false;
    return;
  }
  ReportWriteErrors();
  writer_->Post(Serialize());
  dirty_ = false;
}

}  // namespace engine
