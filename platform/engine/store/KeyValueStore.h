#pragma once
// The persistent key-value store: int, float and text values under text keys.
// A read of an absent key, or of a key holding another kind, gives the default.
//
// The file is JSON, written atomically (temporary file, flush, rename), so a
// crash mid-save leaves the previous file whole; SaveSoon does the writing on
// a thread of its own, so the game never waits for the disk mid-frame. A file that cannot be read
// is moved aside (store.json.damaged-<n>), reported in the log, and the game
// starts with an empty store rather than failing. Every save also writes a
// copy beside the store (store.json.backup); after a damaged load that copy
// is offered back (backupOffered), and left untouched until the offer is
// taken or declined. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/engine/store/AtomicFileWriter.h"

namespace engine {

class KeyValueStore {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;

  struct Options {
    std::string path;  // empty: in memory only
    // Runs after the temporary file is written and before the rename; false
    // abandons the save (tests use it to stand for a crash at that point).
    std::function<bool()> beforeRename;
  };

  explicit KeyValueStore(Options options);
  ~KeyValueStore();

  // The engine's store, in the user's data directory; made on first use.
  static KeyValueStore& Default();
  // Replaces the engine's store (tests, --data-dir); saves the old one first.
  static void SetDefault(std::unique_ptr<KeyValueStore> store);

  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, std::int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the file now; false (and a log line) when it could not.
  bool Save();
  // Writes what the store holds now, soon, off this thread; a failure is
  // logged by the next save.
  void SaveSoon();
  bool dirty() const { return dirty_; }
  const std::string& path() const { return options_.path; }
  size_t size() const { return values_.size(); }
  // The name the last damaged file was moved to, if any.
  const std::string& quarantinedPath() const { return quarantined_; }
  // The store was damaged and the copy of its last save can be put back.
  bool backupOffered() const { return backup_.has_value(); }
  // Puts the last good copy back and saves it; false when none is offered
  // or it could not be saved.
  bool RestoreBackup();
  // Keeps the fresh store; the copy follows the next saves again.
  void DeclineBackup();
  // The damage was told by other means (a run with nobody to ask): nothing
  // is asked at start, and the copy stays as it is on disk for this run.
  void AcknowledgeDamage() { quarantined_.clear(); }
  std::string backupPath() const;

 private:
  static bool Parse(const std::string& text, std::map<std::string, Value>& loaded, std::string& reason);
  static bool ReadFile(const std::string& path, std::map<std::string, Value>& loaded, std::string& reason);
  void Load();
  std::string Serialize() const;
  void ReportWriteErrors();

  Options options_;
  std::unique_ptr<AtomicFileWriter> writer_;        // none in memory only
  std::unique_ptr<AtomicFileWriter> backupWriter_;  // likewise
  std::map<std::string, Value> values_;
  bool dirty_ = false;
  std::string quarantined_;
  std::optional<std::map<std::string, Value>> backup_;  // offered back after damage
};

}  // namespace engine
