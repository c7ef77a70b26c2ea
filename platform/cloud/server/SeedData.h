#pragma once
// What the operator edits by hand: currencies with their starting balance,
// catalogs of items with prices, and title data. Loaded once at start from a
// JSON file (assets/backend/seed.json by default) and read-only afterwards,
// so any server thread may read it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cloud {

struct CatalogItem {
  std::string itemId;
  std::string displayName;
  std::string description;
  std::vector<std::pair<std::string, std::int64_t>> prices;  // in the file's order
  std::optional<std::int64_t> uses;  // absent: an item without uses

  std::optional<std::int64_t> Price(const std::string& currency) const;
};

// A pack that opens into partners: a roll from rollFrom to 100 picks the
// rarity, then ids from minId to maxId are drawn until one has it.
struct PackKind {
  std::string itemId;
  int minId = 1;
  int maxId = 1;
  int rollFrom = 0;
};

struct CurrencyInfo {
  std::string code;
  std::string name;
  std::int64_t initialBalance = 0;
};

class SeedData {
 public:
  // Parses the file's text; false with *error naming what is wrong.
  bool Parse(const std::string& text, std::string* error);
  bool Load(const std::string& path, std::string* error);

  const std::string& TitleId() const { return titleId_; }
  const std::vector<CurrencyInfo>& Currencies() const { return currencies_; }
  const std::map<std::string, std::string>& TitleData() const { return titleData_; }
  bool HasCurrency(const std::string& code) const;
  // Statistics that reset weekly (versions by WeeklyClock).
  const std::vector<std::string>& Statistics() const { return statistics_; }
  bool HasStatistic(const std::string& name) const;
  // Null when the catalog version does not exist.
  const std::vector<CatalogItem>* Catalog(const std::string& version) const;
  const CatalogItem* Item(const std::string& version, const std::string& itemId) const;
  const std::string& DefaultCatalog() const { return defaultCatalog_; }
  // Null when the item is not a pack.
  const PackKind* Pack(const std::string& itemId) const;
  // Partner ids 1..PartnerCount(); -1 for an id outside them.
  int PartnerCount() const { return static_cast<int>(partnerRarities_.size()); }
  int PartnerRarity(int id) const;

 private:
  std::string titleId_;
  std::vector<CurrencyInfo> currencies_;
  std::map<std::string, std::vector<CatalogItem>> catalogs_;
  std::string defaultCatalog_;
  std::map<std::string, std::string> titleData_;
  std::vector<std::string> statistics_;
  std::string partnerRarities_;  // one digit per partner id, from id 1
  std::vector<PackKind> packs_;
};

}  // namespace cloud
