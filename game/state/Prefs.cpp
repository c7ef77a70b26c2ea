/*
 * Turns each game setting into a key and a default over the engine's default key-value store and
 * keeps no copy of any value, so a getter goes back to the store on every call. The setters write
 * straight to the store, and only a few ask for an early save. The Add and Subtract operations
 * read through the matching getter, compute within the type's range and write through the matching
 * setter, so they are not atomic and rely on a single thread. Values that could be damaged (login
 * mode, match time, language) are checked on reading and fall back to a default.
 */
#include "game/state/Prefs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/util/ValueText.h"
#include "game/util/WallClock.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Random.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {
namespace {

// These strings are what devices already hold on disk: changing one makes the old value
// unreachable, and the getter then answers with its default. These two keys are used without going
// through Key.
constexpr const char* kLoginType = "LOGIN_TYPE";
constexpr const char* kNickname = "pname";
// Not a key: the stem of every generated nickname, followed directly by the number, as in
// "Jogador42".
constexpr const char* kNicknameBase = "Jogador";

// Sums of stored counters hold at the int range: a wrapped balance or
// experience would be a plainly wrong value.
int SaturatingAdd(int value, int amount) {
  // One operand is widened first so the addition itself runs in 64 bits; in int it would overflow
  // before the range checks could see it. 2147483647 + 5 gives 2147483652 here and is returned as
  // 2147483647.
  const auto sum = static_cast<std::int64_t>(value) + amount;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

// The overloads without a Random argument draw from this one; the others let a caller supply its
// own source and so control the number drawn.
engine::Random& EngineRandom() { return engine::Engine::Current().random(); }

}  // namespace

engine::KeyValueStore& Prefs::Store() { return engine::KeyValueStore::Default(); }

// Appends rather than using +, because Prefix and name are string views. Any key built here
// follows a change of Prefix, while keys given to the store as plain literals, such as "rank" or
// "SoundOn", do not.
std::string Prefs::Key(std::string_view name) {
  std::string key(Prefix);
  key += name;
  return key;
}

// Settled at compile time by TRUCO_RELEASE_BUILD. It decides whether the two pack operations below
// save right after they write.
bool Prefs::IsDebugBuild() {
#ifdef TRUCO_RELEASE_BUILD
  return false;
#else
  return true;
#endif
}

bool Prefs::GetBool(const std::string& key, bool defaultValue) {
  // The default goes in as 1 or 0 so that an absent key passes through the same comparison as a
  // stored one. A stored 2 reads as false even when the default is true.
  return Store().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void Prefs::SetBool(const std::string& key, bool state) { Store().SetInt(key, state ? 1 : 0); }

// Sign-in.

LoginMode Prefs::CurrentLoginMode() {
  const int mode = Store().GetInt(kLoginType, 0);
  // The range check comes before the cast, so a stored 7 or -1 reads as None instead of an enum
  // value without a name. A new mode above 3 needs this bound raised, or it would be saved and
  // then read back as None.
  return mode >= 0 && mode <= 3 ? static_cast<LoginMode>(mode) : LoginMode::None;
}

void Prefs::SetCurrentLoginMode(LoginMode mode) {
  Store().SetInt(kLoginType, static_cast<int>(mode));
  Store().SaveSoon();
}

// Profile.

bool Prefs::HasNickname() { return Store().HasKey(kNickname); }

std::string Prefs::GetNickname() { return GetNickname(EngineRandom()); }

std::string Prefs::GetNickname(engine::Random& random) {
  // Asks for the key rather than for text, so a nickname stored as empty is returned as it is.
  // Without the key each call draws again, and two calls may give different names until
  // SetNickname runs.
  if (Store().HasKey(kNickname)) return Store().GetString(kNickname);
  return kNicknameBase + std::to_string(random.Range(0, 1000));
}

void Prefs::SetNickname(const std::string& nickname) { Store().SetString(kNickname, nickname); }

std::string Prefs::GenerateRandomNickname() { return GenerateRandomNickname(EngineRandom()); }

std::string Prefs::GenerateRandomNickname(engine::Random& random) {
  // The upper bound is exclusive. The caller has to pass the result to SetNickname if it is to
  // last.
  return kNicknameBase + std::to_string(random.Range(1, 999));
}

int Prefs::GetAvatar() { return GetAvatarById(1); }
bool Prefs::IsDefinedAvatar() { return IsDefinedAvatarBot(1); }
void Prefs::SetAvatar(int avatar) { SetAvatarById(1, avatar); }
// Slot 1 gives the key "player01", and the player's own accessors above are this same slot. An
// absent slot reads as 0, which is also a valid partner index, so only IsDefinedAvatarBot tells
// the two apart.
int Prefs::GetAvatarById(int pos) { return Store().GetInt(Key("player0" + std::to_string(pos)), 0); }
void Prefs::SetAvatarById(int pos, int avatar) { Store().SetInt(Key("player0" + std::to_string(pos)), avatar); }
bool Prefs::IsDefinedAvatarBot(int pos) { return Store().HasKey(Key("player0" + std::to_string(pos))); }

std::string Prefs::GetAvatarUrl() { return Store().GetString(Key("avatarUrl"), ""); }
void Prefs::SetAvatarUrl(const std::string& url) { Store().SetString(Key("avatarUrl"), url); }
bool Prefs::GetUsePhotoAvatar() { return GetBool(Key("usePhotoAvatar"), false); }
void Prefs::SetUsePhotoAvatar(bool use) { SetBool(Key("usePhotoAvatar"), use); }

// Offline table.

int Prefs::GetQtnPlayers() { return Store().GetInt(Key("qntplayers"), 1); }
void Prefs::SetQtnPlayers(int qtnPlayers) { Store().SetInt(Key("qntplayers"), qtnPlayers); }
int Prefs::GetMelhorDe() { return Store().GetInt(Key("melhorde"), 1); }
void Prefs::SetMelhorDe(int melhorDe) { Store().SetInt(Key("melhorde"), melhorDe); }
int Prefs::GetModalidade() { return Store().GetInt(Key("modalidade"), 1); }
void Prefs::SetModalidade(int modalidade) { Store().SetInt(Key("modalidade"), modalidade); }
// The default applies only while the key is absent. The setters of this group store any int
// unchecked, so a caller that needs a range must check it itself.
int Prefs::GetDificuldade() { return Store().GetInt(Key("dificuldade"), 2); }
void Prefs::SetDificuldade(int dificuldade) { Store().SetInt(Key("dificuldade"), dificuldade); }

// Progression and leaderboard.

int Prefs::GetLevel() { return Store().GetInt(Key("desclevel"), 0); }
void Prefs::SetLevel(int level) { Store().SetInt(Key("desclevel"), level); }
// GetLevel gives 0 both for a level never stored and for a stored 0; this tells them apart.
bool Prefs::IsDefinedLevel() { return Store().HasKey(Key("desclevel")); }
int Prefs::GetExperience() { return Store().GetInt(Key("descpoint"), 0); }
void Prefs::SetExperience(int descpoint) { Store().SetInt(Key("descpoint"), descpoint); }
// A negative amount is accepted and lowers the total, held at the smallest int. The level is not
// touched here, so the caller has to bring it up to date.
void Prefs::AddExperience(int amount) { SetExperience(SaturatingAdd(GetExperience(), amount)); }
int Prefs::GetScore() { return Store().GetInt(Key("score"), 0); }
void Prefs::SetScore(int score) { Store().SetInt(Key("score"), score); }
void Prefs::AddScore(int amount) { SetScore(SaturatingAdd(GetScore(), amount)); }
int Prefs::GetRank() { return Store().GetInt("rank", 0); }
void Prefs::SetRank(int score) { Store().SetInt("rank", score); }
int Prefs::GetScoreLastWeek() { return Store().GetInt("scoreLastWeek", 0); }
void Prefs::SetScoreLastWeek(int score) { Store().SetInt("scoreLastWeek", score); }
int Prefs::GetRankLastWeek() { return Store().GetInt("rankLastWeek", 0); }
void Prefs::SetRankLastWeek(int score) { Store().SetInt("rankLastWeek", score); }

// The last online match.

std::string Prefs::GetGameRoom() { return Store().GetString(Key("gameRoom"), ""); }
void Prefs::SetGameRoom(const std::string& room) { Store().SetString(Key("gameRoom"), room); }
bool Prefs::HasGameStarted() { return GetBool(Key("gameStarted"), false); }
// On the disk at once: a client killed mid-match offers the seat back when started again.
void Prefs::SetGameStarted(bool started) {
  SetBool(Key("gameStarted"), started);
  Store().SaveSoon();
}

void Prefs::SetGameStartedTime() {
  // Written as text in the form GetGameStartedTime parses; the two must change together or stored
  // times become unreadable.
  Store().SetString(Key("gameStartedTime"), DateTimeExtensions::ToStringParsed(WallClock::Now()));
  Store().SaveSoon();
}

DateTime Prefs::GetGameStartedTime() {
  // The default is year 1 in the same text form, so an absent key takes the same parsing path as a
  // stored time.
  const auto text =
      Store().GetString(Key("gameStartedTime"), DateTimeExtensions::ToStringParsed(DateTimeExtensions::Zero()));
  // A damaged value means "long ago": the match is simply not resumable.
  return DateTimeExtensions::ToDateTime(text).value_or(DateTimeExtensions::Zero());
}

// Offline cup.

int Prefs::GetRound() { return Store().GetInt(Key("worldcup"), 0); }
void Prefs::SetRound(int round) { Store().SetInt(Key("worldcup"), round); }
bool Prefs::GetUpdateCopa() { return GetBool(Key("update_copa"), false); }
void Prefs::SetUpdateCopa(bool update) { SetBool(Key("update_copa"), update); }
bool Prefs::GetVenceuCopa() { return GetBool(Key("copa_venceu"), false); }
void Prefs::SetVenceuCopa(bool venceu) { SetBool(Key("copa_venceu"), venceu); }
int Prefs::GetWorldcupMode() { return Store().GetInt(Key("worldcupmode"), 0); }
void Prefs::SetWorldcupMode(int mode) { Store().SetInt(Key("worldcupmode"), mode); }
// Mode 0 and no mode both read as 0 from GetWorldcupMode; this is the only way to tell that a mode
// was chosen.
bool Prefs::HasWorldcupMode() { return Store().HasKey(Key("worldcupmode")); }
// The caller's text becomes the key itself, in the same space as the other settings: a roundkey of
// "score" would read and overwrite the leaderboard score.
int Prefs::GetWorldCupTeam(const std::string& roundkey) { return Store().GetInt(Key(roundkey), 0); }
void Prefs::SetWorldCupTeam(const std::string& roundkey, int team) { Store().SetInt(Key(roundkey), team); }
// The four bracket rounds share this pattern and differ only in the stem. The position is not
// checked, and a place never filled reads as 0.
int Prefs::GetOitava(int pos) { return Store().GetInt(Key("oitava_0" + std::to_string(pos)), 0); }
void Prefs::SetOitava(int pos, int team) { Store().SetInt(Key("oitava_0" + std::to_string(pos)), team); }
int Prefs::GetQuarta(int pos) { return Store().GetInt(Key("quarta_0" + std::to_string(pos)), 0); }
void Prefs::SetQuarta(int pos, int team) { Store().SetInt(Key("quarta_0" + std::to_string(pos)), team); }
int Prefs::GetSemi(int pos) { return Store().GetInt(Key("semi_0" + std::to_string(pos)), 0); }
void Prefs::SetSemi(int pos, int team) { Store().SetInt(Key("semi_0" + std::to_string(pos)), team); }
int Prefs::GetFinal(int pos) { return Store().GetInt(Key("final_0" + std::to_string(pos)), 0); }
void Prefs::SetFinal(int pos, int team) { Store().SetInt(Key("final_0" + std::to_string(pos)), team); }
int Prefs::GetWinner() { return Store().GetInt(Key("cup_winner"), 0); }
void Prefs::SetWinner(int team) { Store().SetInt(Key("cup_winner"), team); }

// Partners.

bool Prefs::HasUnlockedAvatar(int avatarId) { return GetBool(Key("parceiro_" + std::to_string(avatarId)), false); }

void Prefs::SetUnlockAvatar(int avatarId, bool unlock) {
  // Locking writes 0 and leaves the key in place; a stored 0 and an absent key both read as
  // locked.
  SetBool(Key("parceiro_" + std::to_string(avatarId)), unlock);
}

std::string Prefs::GetUnlockAvatars() {
  std::string text;
  // Ids run upwards, so the text is in ascending order whatever the order of unlocking. Owning 3
  // and 1 gives "1_3_", and owning none gives an empty text. An id above the limit can be unlocked
  // but is not listed.
  for (int id = 1; id <= kMaxUnlockId; ++id) {
    if (!HasUnlockedAvatar(id)) continue;
    text += std::to_string(id);
    text += '_';
  }
  return text;
}

// Coins.

std::string Prefs::GetCreditosKey() { return Key("creditos"); }
int Prefs::GetCreditos() { return Store().GetInt(GetCreditosKey(), 0); }
void Prefs::SetCreditos(int amount) { Store().SetInt(GetCreditosKey(), amount); }
void Prefs::AddCreditos(int amount) { SetCreditos(SaturatingAdd(GetCreditos(), amount)); }

void Prefs::SubtractCreditos(int amount) {
  // Negating the smallest int is itself an overflow; subtract in 64 bits.
  const auto difference = static_cast<std::int64_t>(GetCreditos()) - amount;
  // Clamped before narrowing, since the cast alone would not keep an out-of-range value at the
  // limit. 10 less 25 is stored as -15; 0 less the smallest int is 2147483648 and is stored as
  // 2147483647.
  SetCreditos(static_cast<int>(std::clamp<std::int64_t>(difference, std::numeric_limits<int>::min(),
                                                        std::numeric_limits<int>::max())));
}

// Packs.

float Prefs::GetCurrencyAmount(const std::string& currencyName) {
  return Store().GetFloat(Key("INAPP_PURCHASED_" + currencyName), 0);
}

void Prefs::SetCurrencyAmount(const std::string& currencyName, float amount) {
  Store().SetFloat(Key("INAPP_PURCHASED_" + currencyName), amount);
}

float Prefs::AddCurrencyAmount(const std::string& currencyName, float amount) {
  engine::Debug::Log("AddCurrencyAmount=" + currencyName + " amount=" + ValueText(amount));
  const float current = GetCurrencyAmount(currencyName);
  // Written as a negated >= because every comparison with NaN is false: amount < 0 would let NaN
  // through into the stored count.
  if (!(amount >= 0)) {
    engine::Debug::LogError("AddCurrencyAmount não pode receber valor negativo: " + ValueText(amount) +
                            " utilize ExpendCurrencyAmount para gastar uma currency");
    return current;
  }
  float sum = current + amount;
  // A sum past the float range is infinity, not smaller than the count.
  if (!std::isfinite(sum) || sum < current) sum = std::numeric_limits<float>::max();
  SetCurrencyAmount(currencyName, sum);
  // Outside development builds the new count is saved right after the write, so a client that dies
  // soon after is less likely to lose it.
  if (!IsDebugBuild()) Store().SaveSoon();
  return sum;
}

bool Prefs::ExpendCurrencyAmount(const std::string& currencyName, float amount) {
  engine::Debug::Log("ExpendCurrencyAmount=" + currencyName + " amount=" + ValueText(amount));
  if (!(amount >= 0)) return false;
  const float current = GetCurrencyAmount(currencyName);
  // Exactly the whole count may be spent: 3 less 3 is 0 and passes, while 2 less 3 is -1 and
  // leaves the store untouched. An infinite amount is refused here too.
  if (current - amount < 0) return false;
  SetCurrencyAmount(currencyName, current - amount);
  if (!IsDebugBuild()) Store().SaveSoon();
  return true;
}

// Daily reward.

std::string Prefs::GetDiaria() {
  if (Store().HasKey("diria")) return Store().GetString("diria");
  // Worked out afresh on each call and not stored, so until SetDiaria runs the clock stays 86400
  // seconds behind now and the reward stays due.
  return DateTimeExtensions::ToStringParsed(WallClock::Now() - std::chrono::seconds(kSecondsToWait));
}

void Prefs::SetDiaria(const std::string& dia) { Store().SetString("diria", dia); }
int Prefs::GetDia() { return Store().GetInt("dia", 0); }
void Prefs::SetDia(int dia) { Store().SetInt("dia", dia); }

// Sound.

bool Prefs::GetSoundOn() { return GetBool("SoundOn", true); }
void Prefs::SetSoundOn(bool on) { SetBool("SoundOn", on); }
bool Prefs::GetFullscreen() { return GetBool("Fullscreen", false); }
void Prefs::SetFullscreen(bool on) { SetBool("Fullscreen", on); }
float Prefs::GetVolume() { return Store().GetFloat("volume", 0.5f); }
void Prefs::SetVolume(float volume) { Store().SetFloat("volume", volume); }

// Language.

SystemLanguage Prefs::GetLanguage() {
  // The device's language serves twice: as the default when nothing is stored and as the fallback
  // when the stored name does not parse. Without a stored choice the game therefore follows the
  // device.
  const SystemLanguage device = SystemLanguages::Device();
  const auto name = Store().GetString(Key("language"), std::string(SystemLanguages::Name(device)));
  return SystemLanguages::Parse(name).value_or(device);
}

void Prefs::SetLanguage(SystemLanguage language) {
  // Stored by name, not by number, so a saved choice survives a reordering of the enum but not a
  // renaming in the name table.
  Store().SetString(Key("language"), std::string(SystemLanguages::Name(language)));
}

}  // namespace truco
