#pragma once
// Every picture the program draws for itself, as engine sprites, made on
// first request and kept. Nothing is drawn at start-up: a screen pays only
// for what it shows (a card face costs about a millisecond, the 130 portraits
// together a fraction of a second, drawn on a few threads). Main thread only;
// the drawing itself may run on helper threads inside a batch request.
//
// Names: card faces "<rank>-<suit>" ("13-2"), "cardBack", tables by their
// layout's name, portraits "parceiro<id>" ("parceiro7"), bot photos by the
// bot's nickname, "portraitAlly" / "portraitEnemy" / "portraitSpecial",
// badges "patente<level>", signals "sinal<id>", icons by IconArt::Name.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/art/FrameArt.h"
#include "game/art/IconArt.h"
#include "platform/engine/ui/Sprite.h"

namespace truco {

class ImagesHumanBot;
class ImagesManager;
class ImagesParceiros;

class ArtLibrary {
 public:
  using Maker = std::function<engine::SpritePtr()>;

  static ArtLibrary& Shared();

  // Card faces of the full deck (ranks 1-4 and 8-13, suits 0-3); null for
  // any other card.
  engine::SpritePtr Card(int rank, int suit);
  // By picture name ("13-2"), trimmed and lower-cased; null when unknown.
  engine::SpritePtr CardByName(std::string name);
  // The 40 faces, suit by suit, ranks ascending (the deck's natural order).
  std::vector<engine::SpritePtr> CardFaces();
  engine::SpritePtr CardBack();

  // The picture of TableLayout::All()[index]; null outside.
  engine::SpritePtr Table(int index);
  std::vector<engine::SpritePtr> Tables();

  // Partner portraits by id (1..130, rarity and gender from the catalog).
  engine::SpritePtr Portrait(int partnerId);
  // All 130, entry k for partner k + 1.
  std::vector<engine::SpritePtr> Portraits();

  engine::SpritePtr BotPhoto(bool female, int index);
  std::vector<engine::SpritePtr> BotPhotos(bool female);

  engine::SpritePtr Frame(FrameKind kind);
  // Levels outside 0..150 give the nearest end's badge.
  engine::SpritePtr Badge(int level);
  std::vector<engine::SpritePtr> Badges();
  // 0..4; null outside.
  engine::SpritePtr Signal(int id);
  std::vector<engine::SpritePtr> Signals();
  engine::SpritePtr Icon(IconKind kind);
  // The shop pictures by place: 0-3 the coin, 4-7 the four packs.
  std::vector<engine::SpritePtr> InappSprites();

  // Draws every picture not made yet but the badges (one per level, drawn
  // as asked) in one batch, so the helper threads stay busy across kinds.
  void DrawAll();

  // What a loading screen has made ahead.
  enum class Set { CardFaces, Tables, Portraits };
  // For loading screens: starts making the set's missing pictures on helper
  // threads and returns at once, so the frames go on (a table takes a tenth
  // of a second to draw); true once all of them are in the library. Asked
  // again on later frames until then.
  bool MakeAhead(Set set);

  // Fill the picture sets the screens read.
  void FillImagesParceiros(ImagesParceiros& images);
  void FillImagesHumanBot(ImagesHumanBot& images);
  void FillImagesManager(ImagesManager& images);

  size_t cachedCount() const { return cache_.size(); }
  size_t cachedBytes() const;
  void Clear();

  ArtLibrary();
  ~ArtLibrary();  // waits for the pictures still being made ahead

 private:
  // Pictures to make, by cache key.
  struct Jobs {
    std::vector<std::string> keys;
    std::vector<Maker> makers;
    void Add(std::string key, Maker maker) {
      keys.push_back(std::move(key));
      makers.push_back(std::move(maker));
    }
  };
  static void AddFaceJobs(Jobs& jobs);
  static void AddTableJobs(Jobs& jobs);
  static void AddPortraitJobs(Jobs& jobs);
  static void AddBotPhotoJobs(Jobs& jobs, bool female);
  static void AddBadgeJobs(Jobs& jobs);

  engine::SpritePtr Get(const std::string& key, const Maker& make);
  // Makes the missing ones of `jobs` on helper threads, then returns all.
  std::vector<engine::SpritePtr> Batch(const Jobs& jobs);

  class Ahead;  // a set being made on helper threads

  std::unordered_map<std::string, engine::SpritePtr> cache_;
  std::map<Set, std::unique_ptr<Ahead>> ahead_;
};

}  // namespace truco
