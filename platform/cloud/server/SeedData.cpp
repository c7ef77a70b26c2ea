/*
 * Turns the seed's JSON text into in-memory tables and answers lookups on them. Sections are read
 * in order of dependency: currencies before the catalogs priced in them, partner rarities before
 * the packs that draw from them. A broken rule ends the parse through an explicit check, a missing
 * key or unfit value through a caught exception; both give false and a message. Catalog, item and
 * pack lookups hand out pointers into the tables, which a later Parse would invalidate.
 */
#include "platform/cloud/server/SeedData.h"

#include <boost/json.hpp>

#include <fstream>
#include <sstream>

namespace cloud {
namespace json = boost::json;

// No value means the item has no price in that currency, which differs from a price of 0. If a
// code is listed twice, the first one counts.
std::optional<std::int64_t> CatalogItem::Price(const std::string& currency) const {
  for (const auto& [code, amount] : prices) {
    if (code == currency) return amount;
  }
  return std::nullopt;
}

bool SeedData::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read seed file " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!Parse(text.str(), error)) {
    // Parse has already filled *error when error is non-null, so the path only goes in front, as
    // in "seed.json: not a JSON object".
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool SeedData::Parse(const std::string& text, std::string* error) {
  // Returns false itself, so a check can set the message and leave Parse in one statement; a null
  // error just drops the message.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  boost::system::error_code ec;
  json::value root = json::parse(text, ec);
  if (ec || !root.is_object()) return fail("not a JSON object");
  const json::object& obj = root.as_object();
  try {
    if (const auto* t = obj.if_contains("titleId")) titleId_ = json::value_to<std::string>(*t);
    currencies_.clear();
    if (const auto* list = obj.if_contains("currencies")) {
      for (const json::value& c : list->as_array()) {
        CurrencyInfo info;
        info.code = json::value_to<std::string>(c.at("code"));
        if (const auto* n = c.as_object().if_contains("name")) info.name = json::value_to<std::string>(*n);
        if (const auto* b = c.as_object().if_contains("initialBalance")) info.initialBalance = b->to_number<std::int64_t>();
        if (info.code.empty() || info.initialBalance < 0) return fail("bad currency entry");
        currencies_.push_back(info);
      }
    }
    catalogs_.clear();
    defaultCatalog_.clear();
    if (const auto* list = obj.if_contains("catalogs")) {
      for (const json::value& c : list->as_array()) {
        const std::string version = json::value_to<std::string>(c.at("version"));
        // The first catalog listed becomes the one an empty version resolves to in Catalog.
        if (defaultCatalog_.empty()) defaultCatalog_ = version;
        // Two entries with the same version share this list, the later one's items being appended.
        std::vector<CatalogItem>& items = catalogs_[version];
        for (const json::value& i : c.at("items").as_array()) {
          const json::object& io = i.as_object();
          CatalogItem item;
          item.itemId = json::value_to<std::string>(io.at("itemId"));
          if (const auto* d = io.if_contains("displayName")) item.displayName = json::value_to<std::string>(*d);
          if (const auto* d = io.if_contains("description")) item.description = json::value_to<std::string>(*d);
          if (const auto* p = io.if_contains("prices")) {
            for (const auto& [code, amount] : p->as_object()) {
              const std::int64_t price = amount.to_number<std::int64_t>();
              if (price < 0) return fail("negative price for " + item.itemId);
              item.prices.emplace_back(std::string(code), price);
            }
          }
          if (const auto* u = io.if_contains("uses")) {
            item.uses = u->to_number<std::int64_t>();
            if (*item.uses < 1) return fail("uses must be at least 1 for " + item.itemId);
          }
          // Relies on currencies_ being filled above; one price in an undeclared currency refuses
          // the whole seed.
          for (const auto& [code, price] : item.prices) {
            if (!HasCurrency(code)) return fail("item " + item.itemId + " is priced in unknown currency " + code);
          }
          items.push_back(std::move(item));
        }
      }
    }
    statistics_.clear();
    if (const auto* list = obj.if_contains("statistics")) {
      for (const json::value& st : list->as_array()) {
        statistics_.push_back(json::value_to<std::string>(st.at("name")));
      }
    }
    partnerRarities_.clear();
    if (const auto* partners = obj.if_contains("partners")) {
      partnerRarities_ = json::value_to<std::string>(partners->at("rarities"));
      // PartnerRarity subtracts '0' from these characters, so this check is what keeps its result
      // within 0 to 3 for valid ids.
      for (char c : partnerRarities_) {
        if (c < '0' || c > '3') return fail("partner rarities are digits 0 to 3");
      }
    }
    packs_.clear();
    if (const auto* list = obj.if_contains("packs")) {
      for (const json::value& p : list->as_array()) {
        PackKind pack;
        pack.itemId = json::value_to<std::string>(p.at("itemId"));
        pack.minId = json::value_to<int>(p.at("minId"));
        pack.maxId = json::value_to<int>(p.at("maxId"));
        pack.rollFrom = json::value_to<int>(p.at("rollFrom"));
        // PartnerCount() is the length of the rarities string read just above, so without a
        // partners section every pack is refused here.
        if (pack.minId < 1 || pack.maxId < pack.minId || pack.maxId > PartnerCount() || pack.rollFrom < 0 ||
            pack.rollFrom > 100) {
          return fail("bad pack range for " + pack.itemId);
        }
        // Every rarity the roll can give must be in the range, or a draw never ends.
        const int lowest = pack.rollFrom <= 80 ? 0 : pack.rollFrom <= 94 ? 1 : pack.rollFrom <= 99 ? 2 : 3;
        // A rollFrom of 90 gives lowest 1, so the range must hold rarities 1, 2 and 3. With
        // rarities "00123", ids 1 to 4 cover only 0, 1 and 2, and the pack is refused for lacking
        // rarity 3.
        for (int rarity = lowest; rarity <= 3; ++rarity) {
          bool found = false;
          for (int id = pack.minId; id <= pack.maxId && !found; ++id) found = PartnerRarity(id) == rarity;
          if (!found) return fail("pack " + pack.itemId + " has no partner of rarity " + std::to_string(rarity));
        }
        packs_.push_back(pack);
      }
    }
    titleData_.clear();
    if (const auto* t = obj.if_contains("titleData")) {
      for (const auto& [key, value] : t->as_object()) {
        // A string is kept without its JSON quotes, while other values are kept as JSON text: "on"
        // is stored as on, and {"a":1} stays {"a":1}.
        titleData_[std::string(key)] = value.is_string() ? std::string(value.as_string()) : json::serialize(value);
      }
    }
  } catch (const std::exception& e) {
    return fail(std::string("malformed seed: ") + e.what());
  }
  return true;
}

bool SeedData::HasCurrency(const std::string& code) const {
  for (const auto& c : currencies_) {
    if (c.code == code) return true;
  }
  return false;
}

bool SeedData::HasStatistic(const std::string& name) const {
  for (const auto& s : statistics_) {
    if (s == name) return true;
  }
  return false;
}

// With no catalogs loaded the default version matches nothing either, so the result is null.
const std::vector<CatalogItem>* SeedData::Catalog(const std::string& version) const {
  auto it = catalogs_.find(version.empty() ? defaultCatalog_ : version);
  return it == catalogs_.end() ? nullptr : &it->second;
}

const PackKind* SeedData::Pack(const std::string& itemId) const {
  for (const PackKind& pack : packs_) {
    if (pack.itemId == itemId) return &pack;
  }
  return nullptr;
}

// Ids start at 1 and the string at 0: with rarities "0123", id 3 reads index 2, and '2' - '0'
// gives 2.
int SeedData::PartnerRarity(int id) const {
  if (id < 1 || id > PartnerCount()) return -1;
  return partnerRarities_[static_cast<size_t>(id - 1)] - '0';
}

// When an item id is repeated within a catalog, the first one listed is returned.
const CatalogItem* SeedData::Item(const std::string& version, const std::string& itemId) const {
  const auto* items = Catalog(version);
  if (!items) return nullptr;
  for (const auto& item : *items) {
    if (item.itemId == itemId) return &item;
  }
  return nullptr;
}

}  // namespace cloud
