#pragma once
// Builds the table before play: holds the coming match's settings for the
// whole program, chooses and places the table layout, creates one seat per
// player in its place with avatar, name, gender, team and frame, chooses the
// computer opponents, and lists the card places. Settings that no match can
// be played with are refused with a clear message before anything starts.

#include <optional>
#include <string>
#include <vector>

#include "game/match/MatchSettings.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Object;
}

namespace truco {

class TrucoController;
class InterfaceController;
class ScenarioController;
class PlayerBehaviour;
struct TableLayout;

class DesafiosController : public engine::Component {
 public:
  // --- the menu's settings for the coming match ------------------------------
  // Written by the setup panel and the cup; a match screen copies them into
  // its own settings when it is built (MenuSettings) and reads them no more.
  inline static int qntPlayers = 3;
  inline static int melhorDe = 3;
  inline static int modalidade = 1;
  inline static int campanha = 0;
  // BotLevel of the offline bots (online and cup tables play the rule bots).
  inline static int dificuldade = 2;
  inline static LocalTeamProfile localProfile;
  // Size of the partner picture list (ordinary opponents are drawn below it).
  inline static int partnerPictureCount = 130;
  // Offline cup: the stored round (0 round of sixteen .. 3 final) and the
  // opponent team number of that round's second slot.
  inline static int cupRound = 0;
  inline static int cupOpponentTeam = 0;

  static MatchSettings MenuSettings();
  // Empty when the menu's settings can be played; otherwise why not.
  static std::string ValidateSettings();

  // --- per screen ------------------------------------------------------------
  // The settings of this screen's match.
  const MatchSettings& settings() const;
  int PlayerPosition(int idPlayer) const;
  int GetBotLevel(int idValue) const;
  int levelBackgroundIndex = 0;
  std::vector<engine::Object*> cardsPositions;
  ScenarioController* scenarioController = nullptr;
  InterfaceController* interfaceController = nullptr;
  TrucoController* trucoController = nullptr;
  bool tableReady = false;

  void Start() override;

  void InstantiateBackground(const TableLayout& layout);
  void InstantiateOfflinePlayers();
  void SetupCardsPositions();
  PlayerBehaviour* InstantiatePlayers(const std::string& playerObj, int position, int idAvatar,
                                      const std::string& urlAvatar, bool predefinedAvatar, int level,
                                      const std::string& nickname, std::optional<bool> botFemale = {},
                                      int avatarIdBot = -1);

  // The seat templates ("playerBottom" ...), registered once.
  static void RegisterSeatTemplates();

 private:
  engine::Task BuildTable();
};

}  // namespace truco
