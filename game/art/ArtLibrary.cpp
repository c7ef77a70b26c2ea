/*
 * Paints the game's pictures in code and keeps them in cache_ under a string key, so a repeated
 * request returns the stored sprite. A single picture goes through Get, which draws on the calling
 * thread. Whole sets are first listed as Jobs, pairs of key and maker, which Batch draws at once
 * on several threads or MakeAhead draws in the background while the caller polls. Both routes
 * write the cache from the calling thread alone, and the cache has no lock, so calls into the
 * library belong on one thread. A single getter and its Add...Jobs twin must build the same key,
 * or the picture is drawn and stored twice.
 */
#include "game/art/ArtLibrary.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "game/art/BadgeArt.h"
#include "game/art/BotPhotoArt.h"
#include "game/art/CardArt.h"
#include "game/art/PortraitArt.h"
#include "game/art/SignalArt.h"
#include "game/art/TableArt.h"
#include "game/economy/ImagesHumanBot.h"
#include "game/economy/ImagesManager.h"
#include "game/economy/ImagesParceiros.h"
#include "game/economy/Itens.h"
#include "game/art/TableLayout.h"
#include "platform/engine/draw/Painter.h"

namespace truco {

namespace {

// AddFaceJobs pairs these ten ranks with four suits, which gives forty faces.
constexpr int kRanks[10] = {1, 2, 3, 4, 8, 9, 10, 11, 12, 13};

// Runs draw before returning, so the drawing lambdas may capture their caller's locals by
// reference. The name goes to the sprite and need not equal the cache key.
template <class Draw>
engine::SpritePtr Paint(std::string name, int w, int h, Draw draw) {
  engine::Painter p(w, h);
  draw(p);
  return p.ToSprite(std::move(name));
}

// Strips white space at both ends and lowers the case, so " 12-3 " becomes "12-3". The casts to
// unsigned char matter because the character functions are undefined for negative values. A blank
// string is emptied by the first erase and passes through the second unchanged.
std::string Trimmed(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string FrameName(FrameKind kind) {
  switch (kind) {
    case FrameKind::Ally: return "portraitAlly";
    case FrameKind::Enemy: return "portraitEnemy";
    default: return "portraitSpecial";
  }
}

// A thread drawing ahead gives way to the main thread's frames where they
// share a core (a machine of one or two cores).
void YieldToTheFrames() {
#ifdef __linux__
  // Linux applies a nice value to the single thread whose id is given, so this must run on the
  // helper thread itself. The main thread keeps its own priority.
  setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
}

// Threads drawing a batch: half the machine, at most four.
unsigned Workers(size_t pictures) {
  // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into one
  // worker. With 8 hardware threads the result is 4, cut to 2 if only two pictures are wanted; no
  // pictures gives 0.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
  return std::min<unsigned>(workers, unsigned(pictures));
}

}  // namespace

// Pictures drawn on helper threads while the caller goes on; only the owner
// touches the cache, once they are all made.
class ArtLibrary::Ahead {
 public:
  // missing holds positions in jobs.keys, and made_ has a slot for each key so the same position
  // serves both. The loop reads missing_, since the parameter has already been moved from.
  Ahead(Jobs jobs, std::vector<size_t> missing)
      : jobs_(std::move(jobs)), missing_(std::move(missing)), made_(jobs_.keys.size()) {
    for (unsigned t = 0; t < Workers(missing_.size()); ++t)
      threads_.emplace_back([this] {
        YieldToTheFrames();
        Work();
      });
  }
  ~Ahead() {
    // A worker has no stop signal, so destroying an unfinished batch waits until all its pictures
    // are drawn. The join also keeps the members alive for as long as the threads use them.
    for (auto& t : threads_) t.join();
  }
  // Compares with finished_ rather than next_, because next_ counts pictures claimed, some of
  // which may still be being drawn.
  bool Finished() const { return finished_ == missing_.size(); }
  // Call only after Finished returns true, otherwise the joins block the caller. An entry that Get
  // stored under the same key in the meantime is replaced.
  void MoveInto(std::unordered_map<std::string, engine::SpritePtr>& cache) {
    for (auto& t : threads_) t.join();
    threads_.clear();
    for (size_t i : missing_) cache[jobs_.keys[i]] = std::move(made_[i]);
  }

 private:
  void Work() {
    // The atomic increment hands each position to one worker, so no two write the same slot of
    // made_. finished_ rises only after the picture is stored. A maker must not throw here, since
    // an exception leaving a thread ends the program.
    for (size_t k; (k = next_++) < missing_.size(); ++finished_) made_[missing_[k]] = jobs_.makers[missing_[k]]();
  }

  const Jobs jobs_;
  const std::vector<size_t> missing_;
  std::vector<engine::SpritePtr> made_;
  std::atomic<size_t> next_{0}, finished_{0};
  // Declared last so the data the workers use is built before the first one starts.
  std::vector<std::thread> threads_;
};

ArtLibrary& ArtLibrary::Shared() {
  static ArtLibrary library;
  return library;
}

// Constructor and destructor are defined here because ahead_ owns Ahead objects, whose full
// definition exists only in this source file.
ArtLibrary::ArtLibrary() = default;
ArtLibrary::~ArtLibrary() = default;

void ArtLibrary::Clear() {
  // Waits for drawings still running and drops their results.
  ahead_.clear();
  cache_.clear();
}

// Meant to be called repeatedly until it returns true, which means the whole set is in the cache.
// The first call starts the threads and returns false, and a later call, once they are done, moves
// the pictures over. After Clear the same cycle starts again.
bool ArtLibrary::MakeAhead(Set set) {
  auto it = ahead_.find(set);
  if (it == ahead_.end()) {
    Jobs jobs;
    switch (set) {
      case Set::CardFaces: AddFaceJobs(jobs); break;
      case Set::Tables: AddTableJobs(jobs); break;
      case Set::Portraits: AddPortraitJobs(jobs); break;
    }
    std::vector<size_t> missing;
    for (size_t i = 0; i < jobs.keys.size(); ++i)
      if (!cache_.count(jobs.keys[i])) missing.push_back(i);
    if (missing.empty()) return true;
    ahead_.emplace(set, std::make_unique<Ahead>(std::move(jobs), std::move(missing)));
    return false;
  }
  if (!it->second->Finished()) return false;
  it->second->MoveInto(cache_);
  // With the entry gone, a later call checks the cache afresh instead of reusing a batch whose
  // pictures have been moved out.
  ahead_.erase(it);
  return true;
}

engine::SpritePtr ArtLibrary::Get(const std::string& key, const Maker& make) {
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  engine::SpritePtr sprite = make();
  cache_[key] = sprite;
  return sprite;
}

// Returns the sprites in the order of jobs.keys, mixing cached and newly drawn ones. It blocks
// until the last picture is made.
std::vector<engine::SpritePtr> ArtLibrary::Batch(const Jobs& jobs) {
  const std::vector<std::string>& keys = jobs.keys;
  const std::vector<Maker>& makers = jobs.makers;
  std::vector<engine::SpritePtr> out(keys.size());
  std::vector<size_t> missing;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (auto it = cache_.find(keys[i]); it != cache_.end()) out[i] = it->second;
    else missing.push_back(i);
  }
  if (!missing.empty()) {
    // Each picture has its own surface, so drawing in parallel is safe; only
    // the cache is touched here, on the calling thread, afterwards.
    const unsigned workers = Workers(missing.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
      for (size_t k; (k = next++) < missing.size();) out[missing[k]] = makers[missing[k]]();
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread is itself a worker through work() below. With one
    // worker no thread is created.
    for (unsigned t = 1; t < workers; ++t) threads.emplace_back(work);
    work();
    // The threads hold references to locals of this function, so they must end before it returns,
    // and before out is read for the cache.
    for (auto& t : threads) t.join();
    for (size_t i : missing) cache_[keys[i]] = out[i];
  }
  return out;
}

engine::SpritePtr ArtLibrary::Card(int rank, int suit) {
  if (!CardArt::IsDeckCard(rank, suit)) return nullptr;
  std::string name = CardArt::FaceName(rank, suit);
  return Get(name, [&] {
    return Paint(name, CardArt::kWidth, CardArt::kHeight, [&](engine::Painter& p) { CardArt::DrawFace(p, rank, suit); });
  });
}

// Reads rank, dash, suit: "12-3" splits into "12" and "3" and asks for Card(12, 3). Malformed text
// gives null, and so does a pair that Card rejects.
engine::SpritePtr ArtLibrary::CardByName(std::string name) {
  name = Trimmed(std::move(name));
  size_t dash = name.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= name.size()) return nullptr;
  // Two digits at most keeps std::stoi from overflowing. A second dash, as in "1-2-3", leaves
  // "2-3" as the suit and fails here.
  auto digits = [](const std::string& s) { return !s.empty() && s.size() <= 2 && std::all_of(s.begin(), s.end(), ::isdigit); };
  std::string r = name.substr(0, dash), s = name.substr(dash + 1);
  if (!digits(r) || !digits(s)) return nullptr;
  return Card(std::stoi(r), std::stoi(s));
}

void ArtLibrary::AddFaceJobs(Jobs& jobs) {
  for (int suit = 0; suit < 4; ++suit)
    for (int rank : kRanks) {
      std::string name = CardArt::FaceName(rank, suit);
      // Captures by value, since the job runs after this function has returned and perhaps on
      // another thread.
      jobs.Add(name, [name, rank, suit] {
        return Paint(name, CardArt::kWidth, CardArt::kHeight, [&](engine::Painter& p) { CardArt::DrawFace(p, rank, suit); });
      });
    }
}

std::vector<engine::SpritePtr> ArtLibrary::CardFaces() {
  Jobs jobs;
  AddFaceJobs(jobs);
  return Batch(jobs);
}

engine::SpritePtr ArtLibrary::CardBack() {
  return Get("cardBack", [] {
    return Paint("cardBack", CardArt::kWidth, CardArt::kHeight, [](engine::Painter& p) { CardArt::DrawBack(p); });
  });
}

namespace {

// Does not check the index; both callers pass one that is within TableLayout::All().
ArtLibrary::Maker TableMaker(int index) {
  return [index] {
    const TableLayout& layout = TableLayout::All()[index];
    return Paint(layout.name, TableArt::kPictureWidth, TableArt::kPictureHeight,
                 [&](engine::Painter& p) { TableArt::Draw(p, layout, index); });
  };
}

}  // namespace

engine::SpritePtr ArtLibrary::Table(int index) {
  const auto& layouts = TableLayout::All();
  if (index < 0 || index >= int(layouts.size())) return nullptr;
  // The "table:" prefix belongs to the cache key only; the sprite itself carries the plain layout
  // name.
  return Get("table:" + layouts[index].name, TableMaker(index));
}

void ArtLibrary::AddTableJobs(Jobs& jobs) {
  const auto& layouts = TableLayout::All();
  for (int i = 0; i < int(layouts.size()); ++i) jobs.Add("table:" + layouts[i].name, TableMaker(i));
}

std::vector<engine::SpritePtr> ArtLibrary::Tables() {
  Jobs jobs;
  AddTableJobs(jobs);
  return Batch(jobs);
}

namespace {

ArtLibrary::Maker PortraitMaker(int id) {
  return [id] {
    const ItemDef& def = Itens::GetPcoDefinition(id);
    std::string name = "parceiro" + std::to_string(id);
    return Paint(name, PortraitArt::kSize, PortraitArt::kSize,
                 [&](engine::Painter& p) { PortraitArt::DrawPartner(p, id, def.rarity, def.gender); });
  };
}

}  // namespace

engine::SpritePtr ArtLibrary::Portrait(int partnerId) {
  if (partnerId < 1 || partnerId > Itens::kCount) return nullptr;
  return Get("parceiro" + std::to_string(partnerId), PortraitMaker(partnerId));
}

void ArtLibrary::AddPortraitJobs(Jobs& jobs) {
  // Partner ids start at 1 and include kCount, so in the list from Portraits the partner with id 1
  // sits at position 0.
  for (int id = 1; id <= Itens::kCount; ++id) jobs.Add("parceiro" + std::to_string(id), PortraitMaker(id));
}

std::vector<engine::SpritePtr> ArtLibrary::Portraits() {
  Jobs jobs;
  AddPortraitJobs(jobs);
  return Batch(jobs);
}

engine::SpritePtr ArtLibrary::BotPhoto(bool female, int index) {
  const auto& names = female ? BotPhotoArt::WomenNames() : BotPhotoArt::MenNames();
  if (index < 0 || index >= int(names.size())) return nullptr;
  const std::string& name = names[index];
  // The key holds the name but not the sex, so a name must not appear in both lists, or the two
  // would share one picture.
  return Get("bot:" + name, [&] {
    return Paint(name, BotPhotoArt::kSize, BotPhotoArt::kSize, [&](engine::Painter& p) { BotPhotoArt::Draw(p, index, female); });
  });
}

void ArtLibrary::AddBotPhotoJobs(Jobs& jobs, bool female) {
  const auto& names = female ? BotPhotoArt::WomenNames() : BotPhotoArt::MenNames();
  for (int i = 0; i < int(names.size()); ++i) {
    std::string name = names[i];
    jobs.Add("bot:" + name, [name, i, female] {
      return Paint(name, BotPhotoArt::kSize, BotPhotoArt::kSize, [&](engine::Painter& p) { BotPhotoArt::Draw(p, i, female); });
    });
  }
}

std::vector<engine::SpritePtr> ArtLibrary::BotPhotos(bool female) {
  Jobs jobs;
  AddBotPhotoJobs(jobs, female);
  return Batch(jobs);
}

engine::SpritePtr ArtLibrary::Frame(FrameKind kind) {
  std::string name = FrameName(kind);
  return Get(name, [&] {
    return Paint(name, FrameArt::kSize, FrameArt::kSize, [&](engine::Painter& p) { FrameArt::Draw(p, kind); });
  });
}

engine::SpritePtr ArtLibrary::Badge(int level) {
  // An out-of-range level is pulled to the nearest badge instead of giving null: -3 draws level 0.
  level = std::clamp(level, 0, BadgeArt::kMaxLevel);
  std::string name = "patente" + std::to_string(level);
  return Get(name, [&] {
    return Paint(name, BadgeArt::kSize, BadgeArt::kSize, [&](engine::Painter& p) { BadgeArt::Draw(p, level); });
  });
}

void ArtLibrary::AddBadgeJobs(Jobs& jobs) {
  for (int level = 0; level <= BadgeArt::kMaxLevel; ++level) {
    std::string name = "patente" + std::to_string(level);
    jobs.Add(name, [name, level] {
      return Paint(name, BadgeArt::kSize, BadgeArt::kSize, [&](engine::Painter& p) { BadgeArt::Draw(p, level); });
    });
  }
}

std::vector<engine::SpritePtr> ArtLibrary::Badges() {
  Jobs jobs;
  AddBadgeJobs(jobs);
  return Batch(jobs);
}

engine::SpritePtr ArtLibrary::Signal(int id) {
  if (id < 0 || id >= SignalArt::kCount) return nullptr;
  std::string name = "sinal" + std::to_string(id);
  return Get(name, [&] {
    return Paint(name, SignalArt::kWidth, SignalArt::kHeight, [&](engine::Painter& p) { SignalArt::Draw(p, id); });
  });
}

// Goes through Signal one at a time, so these are drawn on the calling thread without helpers.
std::vector<engine::SpritePtr> ArtLibrary::Signals() {
  std::vector<engine::SpritePtr> out;
  for (int i = 0; i < SignalArt::kCount; ++i) out.push_back(Signal(i));
  return out;
}

engine::SpritePtr ArtLibrary::Icon(IconKind kind) {
  std::string name = IconArt::Name(kind);
  return Get(name, [&] {
    return Paint(name, IconArt::Width(kind), IconArt::Height(kind), [&](engine::Painter& p) { IconArt::Draw(p, kind); });
  });
}

std::vector<engine::SpritePtr> ArtLibrary::InappSprites() {
  engine::SpritePtr coin = Icon(IconKind::Coin);
  // The first four of the eight places share the one coin sprite. The order is the result's only
  // labelling, so callers depend on it.
  return {coin, coin, coin, coin, Icon(IconKind::PackTraditional), Icon(IconKind::PackSpecial),
          Icon(IconKind::PackUltimate), Icon(IconKind::PackLegendary)};
}

// Joins five sets into one batch, so threads are started and joined once and can move from one set
// to the next without waiting.
void ArtLibrary::DrawAll() {
  // The dearest pictures first, so no thread is left with a table at the end.
  Jobs jobs;
  AddTableJobs(jobs);
  AddPortraitJobs(jobs);
  AddFaceJobs(jobs);
  AddBotPhotoJobs(jobs, false);
  AddBotPhotoJobs(jobs, true);
  // The returned list is dropped because the cache now holds the pictures.
  Batch(jobs);
  // The few small ones draw here.
  CardBack();
  Signals();
  for (IconKind kind : IconArt::All()) Icon(kind);
  for (FrameKind kind : {FrameKind::Ally, FrameKind::Enemy, FrameKind::Special}) Frame(kind);
}

void ArtLibrary::FillImagesParceiros(ImagesParceiros& images) { images.perfilImages = Portraits(); }

void ArtLibrary::FillImagesHumanBot(ImagesHumanBot& images) {
  images.humanBotPicsMan = BotPhotos(false);
  images.humanBotPicsWomen = BotPhotos(true);
}

void ArtLibrary::FillImagesManager(ImagesManager& images) {
  images.portraitAlly = Frame(FrameKind::Ally);
  images.portraitEnemy = Frame(FrameKind::Enemy);
  images.portraitSpecial = Frame(FrameKind::Special);
  images.sprInapps = InappSprites();
}

size_t ArtLibrary::cachedBytes() const {
  size_t bytes = 0;
  for (const auto& [key, sprite] : cache_)
    if (sprite) bytes += size_t(sprite->width()) * sprite->height() * 4;
  return bytes;
}

}  // namespace truco
