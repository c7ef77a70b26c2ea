/*
 * Keeps typed values in a map and moves them to and from a JSON file. Construction reads the file
 * through Load, ReadFile and Parse; the getters and setters then touch only the map, and Save or
 * SaveSoon turns the whole map into text for the writers. A setter marks the store dirty, and
 * handing the text over clears the mark. After a damaged load, backup_ holds the values of the
 * copy, and while it is set neither save writes to the backup file. With an empty path there are
 * no writers, and saving just clears the dirty mark.
 */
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

// Serialize stores it under "format"; Parse looks only at "values".
constexpr int kFormat = 1;
// A function-local static is built on the first call, so code that runs during static
// initialisation can use it too.
std::unique_ptr<KeyValueStore>& DefaultSlot() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

}  // namespace

KeyValueStore::KeyValueStore(Options options) : options_(std::move(options)) {
  if (!options_.path.empty()) {
    // Another store on the file (the one this replaces) may still be writing it.
    AtomicFileWriter::FlushWritersOf(options_.path);
    // The backup is flushed as well, because Load may read it when the main file is damaged.
    AtomicFileWriter::FlushWritersOf(backupPath());
    writer_ = std::make_unique<AtomicFileWriter>(AtomicFileWriter::Options{options_.path, options_.beforeRename});
    backupWriter_ = std::make_unique<AtomicFileWriter>(AtomicFileWriter::Options{backupPath(), nullptr});
  }
  // Comes last: it reads the files the flushes above have settled.
  Load();
}

// Does not save. Changes made since the last Save or SaveSoon go with the store, unless it is
// replaced through SetDefault, which saves a dirty one first.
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

// The values of a store document; false with `reason` when it is not one.
bool KeyValueStore::Parse(const std::string& text, std::map<std::string, Value>& loaded, std::string& reason) {
  json::error_code jec;
  json::value doc = json::parse(text, jec);
  // The order matters: as_object() throws on any other kind, so the parse error and the object
  // check must come before it.
  if (jec || !doc.is_object() || !doc.as_object().contains("values") || !doc.as_object().at("values").is_object()) {
    reason = jec ? jec.message() : "not a store document";
    return false;
  }
  // One bad entry fails the whole document. `loaded` may already hold earlier entries by then, so
  // a caller must drop it when the result is false.
  for (auto& [key, entry] : doc.as_object().at("values").as_object()) {
    const json::object* e = entry.if_object();
    if (!e || !e->contains("t") || !e->contains("v") || !e->at("t").is_string()) {
      reason = "bad entry " + std::string(key);
      return false;
    }
    std::string_view kind = e->at("t").as_string();
    const json::value& v = e->at("v");
    // The parser gives uint64 only for numbers above the int64 maximum, so such a value reaches
    // the range check below and is refused there as damage rather than as a bad entry.
    if (kind == "i" && (v.is_int64() || v.is_uint64())) {
      // A number the type cannot hold is damage, not a value to wrap:
      // 4294967396 coins must not load as 100.
      const bool fits = v.is_int64() && v.as_int64() >= std::numeric_limits<std::int32_t>::min() &&
                        v.as_int64() <= std::numeric_limits<std::int32_t>::max();
      if (!fits) {
        reason = "entry " + std::string(key) + " is out of range for an integer (" + json::serialize(v) + ")";
        return false;
      }
      loaded[std::string(key)] = std::int32_t(v.as_int64());
    } else if (kind == "f" && (v.is_double() || v.is_int64())) {
      // A whole number is accepted too: an "f" entry written as 3 parses as int64 and loads as
      // 3.0.
      loaded[std::string(key)] = float(v.is_double() ? v.as_double() : double(v.as_int64()));
    } else if (kind == "s" && v.is_string()) {
      loaded[std::string(key)] = std::string(v.as_string());
    } else {
      reason = "bad entry " + std::string(key);
      return false;
    }
  }
  return true;
}

// The file's values; false with `reason` when it exists and is damaged.
// An absent file is an empty store.
bool KeyValueStore::ReadFile(const std::string& path, std::map<std::string, Value>& loaded, std::string& reason) {
  std::error_code ec;
  // The error_code overload reports a failure in `ec` instead of throwing.
  if (!std::filesystem::exists(path, ec)) return true;
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!in.good() && !in.eof()) {
    reason = "unreadable";
    return false;
  }
  return Parse(buffer.str(), loaded, reason);
}

// Values are read into a local map and moved into values_ only after a complete parse, so a file
// damaged halfway leaves no partial set behind.
void KeyValueStore::Load() {
  if (options_.path.empty()) return;
  std::string reason;
  std::map<std::string, Value> loaded;
  if (ReadFile(options_.path, loaded, reason)) {
    values_ = std::move(loaded);
    return;
  }
  // Keep the damaged file for a person to look at; never overwrite an older one.
  std::error_code ec;
  // Takes the first free number: with .damaged-1 and .damaged-2 present, the file becomes
  // .damaged-3.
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
  // The copy of the last save is offered back; until the player answers,
  // saves leave it as it is.
  std::string backupReason;
  std::map<std::string, Value> backup;
  // An empty copy is not offered, since restoring it would give the same empty store. A damaged
  // copy is passed over without a log line.
  if (std::filesystem::exists(backupPath(), ec) && ReadFile(backupPath(), backup, backupReason) && !backup.empty()) {
    backup_ = std::move(backup);
    Debug::Log("KeyValueStore: the last good copy " + backupPath() + " can be restored (" +
               std::to_string(backup_->size()) + " values)");
  }
}

bool KeyValueStore::RestoreBackup() {
  if (!backup_) return false;
  values_ = std::move(*backup_);
  // Must be cleared before Save, which skips the backup file while an offer stands. The dirty mark
  // set next stays if the save fails, so the restored values still count as unsaved.
  backup_.reset();
  dirty_ = true;
  return Save();
}

void KeyValueStore::DeclineBackup() { backup_.reset(); }

std::int32_t KeyValueStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // get_if gives null for another kind, so nothing is converted: a key set with SetFloat to 3
  // reads here as the default, not as 3.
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
  // Assigning replaces the kind along with the value, so a key that held text becomes an integer.
  // The store turns dirty even when the value is the same.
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
  // Removing an absent key changes nothing and leaves the store clean of unsaved changes if it was
  // so before.
  if (values_.erase(key)) dirty_ = true;
}

void KeyValueStore::DeleteAll() {
  values_.clear();
  dirty_ = true;
}

// The map is walked in key order and the JSON object keeps insertion order, so equal contents give
// equal text. The "t" letters must match the ones Parse accepts.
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

// Uses both writers without a check, so callers first make sure that writer_ exists.
void KeyValueStore::ReportWriteErrors() {
  for (const std::string& line : writer_->TakeErrors()) Debug::LogError("KeyValueStore: " + line);
  for (const std::string& line : backupWriter_->TakeErrors()) Debug::LogError("KeyValueStore: " + line);
}

std::string KeyValueStore::backupPath() const { return options_.path + ".backup"; }

bool KeyValueStore::Save() {
  if (!writer_) {
    dirty_ = false;
    return true;
  }
  const std::string text = Serialize();
  // Only this result decides the return value and the dirty mark; a failed backup write is just
  // logged.
  const bool ok = writer_->Write(text);
  // The copy follows only a save that reached the disk whole.
  if (ok && !backup_) backupWriter_->Write(text);
  ReportWriteErrors();
  if (ok) dirty_ = false;
  return ok;
}

void KeyValueStore::SaveSoon() {
  if (!writer_) {
    dirty_ = false;
    return;
  }
  // Logs failures gathered from earlier writes; those of the text posted below can only show up at
  // a later save.
  ReportWriteErrors();
  std::string text = Serialize();
  // The backup gets a copy of the text first, because the main writer then takes the string by
  // move.
  if (!backup_) backupWriter_->Post(text);
  writer_->Post(std::move(text));
  dirty_ = false;
}

}  // namespace engine
