#pragma once
// Every key the game keeps on the device, as named accessors over the
// engine's key-value store (engine::KeyValueStore::Default()). Prefs holds no
// state: the store is the account's cache (overwritten at sign-in, wiped at
// sign-out) and the device-only state (offline table, cup bracket, packs,
// daily-reward clock, language, message flags).
//
// Truth values are stored as 1/0 and read as true only when exactly 1. Most
// writes are saved when the engine saves or quits; the sign-in mode saves at
// once, and so do pack counts outside development builds. Date-times are
// kept as UTC text that DateTimeExtensions reads back exactly. Main thread
// only.

#include <cstdint>
#include <string>
#include <string_view>

#include "game/state/LoginMode.h"
#include "game/state/SystemLanguage.h"
#include "game/util/DateTimeExtensions.h"

namespace engine {
class KeyValueStore;
class Random;
}  // namespace engine

namespace truco {

class Prefs {
 public:
  // Placed in front of the keys that carry it; empty in this game, so the
  // stored key is the plain name.
  static constexpr std::string_view Prefix = "";
  // The daily reward's interval: a fresh device finds the reward ready.
  static constexpr int kSecondsToWait = 86400;
  // Unlock flags are listed up to this id (the account text covers 1..134).
  static constexpr int kMaxUnlockId = 134;

  // Sign-in.
  static LoginMode CurrentLoginMode();
  static void SetCurrentLoginMode(LoginMode mode);  // saves at once

  // Profile.
  static bool HasNickname();
  // The stored nickname, or "Jogador" and a fresh number 0..999 (not stored)
  // drawn from the engine's random source.
  static std::string GetNickname();
  static std::string GetNickname(engine::Random& random);
  static void SetNickname(const std::string& nickname);
  // "Jogador" and a number 1..998; stores nothing.
  static std::string GenerateRandomNickname();
  static std::string GenerateRandomNickname(engine::Random& random);

  // Avatars are partner indices (partner id - 1). Slot 1 is the player.
  static int GetAvatar();
  static bool IsDefinedAvatar();
  static void SetAvatar(int avatar);
  static int GetAvatarById(int pos);
  static void SetAvatarById(int pos, int avatar);
  static bool IsDefinedAvatarBot(int pos);
  static std::string GetAvatarUrl();
  static void SetAvatarUrl(const std::string& url);
  static bool GetUsePhotoAvatar();
  static void SetUsePhotoAvatar(bool use);

  // Offline table.
  static int GetQtnPlayers();
  static void SetQtnPlayers(int qtnPlayers);
  static int GetMelhorDe();
  static void SetMelhorDe(int melhorDe);
  static int GetModalidade();
  static void SetModalidade(int modalidade);
  // How strong the offline bots play: 1 easy, 2 the rule bots, 3 the search bot.
  static int GetDificuldade();
  static void SetDificuldade(int dificuldade);

  // Progression and leaderboard. The Add operations hold at the int range
  // instead of wrapping.
  static int GetLevel();
  static void SetLevel(int level);
  static bool IsDefinedLevel();
  static int GetExperience();
  static void SetExperience(int descpoint);
  static void AddExperience(int amount);
  static int GetScore();
  static void SetScore(int score);
  static void AddScore(int amount);
  static int GetRank();
  static void SetRank(int score);
  static int GetScoreLastWeek();
  static void SetScoreLastWeek(int score);
  static int GetRankLastWeek();
  static void SetRankLastWeek(int score);

  // The last online match.
  static std::string GetGameRoom();
  static void SetGameRoom(const std::string& room);
  static bool HasGameStarted();
  static void SetGameStarted(bool started);
  // Writes the wall clock's time now.
  static void SetGameStartedTime();
  // The stored time; "never" (year 1) when absent or unreadable.
  static DateTime GetGameStartedTime();

  // Offline cup.
  static int GetRound();
  static void SetRound(int round);
  static bool GetUpdateCopa();
  static void SetUpdateCopa(bool update);
  static bool GetVenceuCopa();
  static void SetVenceuCopa(bool venceu);
  static int GetWorldcupMode();
  static void SetWorldcupMode(int mode);
  static bool HasWorldcupMode();
  static int GetWorldCupTeam(const std::string& roundkey);
  static void SetWorldCupTeam(const std::string& roundkey, int team);
  // Bracket places: "oitava_0" + pos, so pos 12 is "oitava_012".
  static int GetOitava(int pos);
  static void SetOitava(int pos, int team);
  static int GetQuarta(int pos);
  static void SetQuarta(int pos, int team);
  static int GetSemi(int pos);
  static void SetSemi(int pos, int team);
  static int GetFinal(int pos);
  static void SetFinal(int pos, int team);
  static int GetWinner();
  static void SetWinner(int team);

  // Partners owned, by partner id (from 1).
  static bool HasUnlockedAvatar(int avatarId);
  static void SetUnlockAvatar(int avatarId, bool unlock);
  // Every unlocked id from 1 to 134, each followed by "_": "1_2_3_".
  static std::string GetUnlockAvatars();

  // Coins as the device shows them; Subtract may go below zero.
  static std::string GetCreditosKey();
  static int GetCreditos();
  static void SetCreditos(int amount);
  static void AddCreditos(int amount);
  static void SubtractCreditos(int amount);

  // Unopened packs per kind ("packnormal", "packspecial", ...).
  static float GetCurrencyAmount(const std::string& currencyName);
  static void SetCurrencyAmount(const std::string& currencyName, float amount);
  // Returns the count after the call. A negative (or NaN) amount is refused
  // and logged; a sum past the float range stays at the largest float.
  static float AddCurrencyAmount(const std::string& currencyName, float amount);
  // Whether `amount` was taken; never leaves a negative count, and refuses
  // negative or NaN amounts (they would add packs).
  static bool ExpendCurrencyAmount(const std::string& currencyName, float amount);

  // Daily reward. The clock is UTC text; absent, it reads as one interval
  // before now.
  static std::string GetDiaria();
  static void SetDiaria(const std::string& dia);
  static int GetDia();
  static void SetDia(int dia);

  // Sound.
  static bool GetSoundOn();
  static void SetSoundOn(bool on);
  static float GetVolume();
  static void SetVolume(float volume);

  // The window over the whole screen (F11, Alt+Enter).
  static bool GetFullscreen();
  static void SetFullscreen(bool on);

  // Interface language, stored by name; an unknown name reads as the
  // device's language.
  static SystemLanguage GetLanguage();
  static void SetLanguage(SystemLanguage language);

  // Generic flags ("dontShowAgain_" + hash).
  static bool GetBool(const std::string& key, bool defaultValue);
  static void SetBool(const std::string& key, bool state);

  // Whether this is a development build (pack counts are then saved with the
  // rest, not at once).
  static bool IsDebugBuild();

 private:
  static engine::KeyValueStore& Store();
  static std::string Key(std::string_view name);
};

}  // namespace truco
