#pragma once
// Builds the table before play: holds the coming match's settings for the
// whole program, chooses and places the table layout, creates one seat per
// player in its place with avatar, name, gender, team and frame, chooses the
// computer opponents, and lists the card places. Settings that no match can
// be played with are refused with a clear message before anything starts.

#include <optional>
#include <string>
#include <vector>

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

// What the local store says about the local team (avatars are partner
// indexes, id - 1). The menu fills it from the store before the match.
struct LocalTeamProfile {
  int idAvatar = 0;
  std::string nickname = "Jogador";
  int level = 1;
  std::string urlAvatar;
  int partnerSlot2 = 1;  // avatar of the partner in slot 2
  int partnerSlot3 = 2;
};

class DesafiosController : public engine::Component {
 public:
  // --- class-wide match settings -------------------------------------------
  inline static int qntPlayers = 3;
  inline static int melhorDe = 3;
  inline static int modalidade = 1;
  inline static int campanha = 0;
  inline static LocalTeamProfile localProfile;
  // Size of the partner picture list (ordinary opponents are drawn below it).
  inline static int partnerPictureCount = 130;
  // Offline cup: the stored round (0 round of sixteen .. 3 final) and the
  // opponent team number of that round's second slot.
  inline static int cupRound = 0;
  inline static int cupOpponentTeam = 0;

  // Empty when the settings can be played; otherwise why not.
  static std::string ValidateSettings();
  static int PlayerPosition(int idPlayer);
  static int GetBotLevel(int idValue);

  // --- per screen ------------------------------------------------------------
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
