#pragma once
// One seat at the table: the local player (seat 1) or a bot. Holds the hand,
// plays cards into the trick, covers, runs, signals and talks, and carries the
// per-seat state of truco answers, the special hand and the bot's turn. The
// bot's choices come from the pure rules (BotRules) fed with a snapshot of
// this table; this class only turns them into actions over time.
// Main thread only.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/audio/PlayerInterface.h"
#include "game/match/rules/Card.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Object;
class Image;
class Text;
}  // namespace engine

namespace truco {

class SearchBot;
struct TrucoAction;
enum class TrucoPhase : std::uint8_t;

class TrucoController;
class InterfaceController;
class BalloonController;
struct BotView;

class PlayerBehaviour : public engine::Component {
 public:
  int currentRandomBotTrucoNumber = 0;
  std::vector<Card> pCards;
  int idPlayer = 0;
  int idTeam = 0;
  int pedidoTruco = -1;
  std::optional<bool> decide11Hand;
  bool trucoChecado = false;
  bool haveOuro = false, haveEspada = false, haveCopas = false, haveZap = false;
  bool botAgressivo = false;
  int pAction = 0;
  bool canDrop = false;
  int podeTrucar = 0;
  engine::Object* playerTurn = nullptr;
  engine::Text* txtPlayerName = nullptr;
  engine::Image* imgPatente = nullptr;
  engine::Image* imgPlayer = nullptr;
  engine::Image* imgMoldura = nullptr;
  engine::Object* rectCheatCards = nullptr;
  engine::Object* rectCardsHand = nullptr;
  std::vector<engine::Ref<engine::Object>> listCardsOnHandObjs;
  BalloonController* ballonController = nullptr;
  PlayerInterface pi;
  std::vector<Card> auxList;

  TrucoController* trucoController = nullptr;
  InterfaceController* interfaceController = nullptr;
  // The name used in logs and on the special-hand panel.
  std::string internalName;
  // A script that drives a bot seat instead of its rules (scripted hands and
  // replays): each turn takes the next entry, a card string to play or
  // "TRUCO" to call; each truco answer takes the next of scriptedAnswers.
  std::deque<std::string> scriptedPlays;
  std::deque<int> scriptedAnswers;
  // The difficult level's search, made at its first decision.
  std::shared_ptr<SearchBot> searchBot;
  bool SearchDecision(TrucoPhase phase, TrucoAction& out);
  bool RunSearchTurn();

  void Awake() override;

  // --- playing ---------------------------------------------------------------
  void UseCard(Card card, bool proximaRodada);
  void CallUseCard(Card card, bool proximaRodada);
  void RemoveCard(int number, int suit);
  void OrderCards();
  // The four manilha flags from the hand as it is (also right after a deal).
  void UpdateManilhaFlags();
  void UseFirstCardPlayer();
  void Correr();
  int GetOtherTeam() const { return idTeam == 1 ? 2 : 1; }
  std::array<std::string, 3> GetCards() const;
  std::string GetCardsStr() const;
  bool IsLocal() const { return idPlayer == 1; }

  // --- talk and signals ---------------------------------------------------
  void Sinal(int idSinal);
  engine::TaskHandle StartCheckSinal();
  void Say(const std::string& text, float seconds);
  void PlayVoice(int idVoice);

  // --- truco and the special hand ---------------------------------------
  void Truco(bool showPcoDialogs, bool voiceAndText);
  void AnswerTruco(int answer);
  void ShowPodeTrucar();
  void Decide11Hand(bool acceptHand, bool playVoiceAndText);
  void BotAnswerDecide11Hand(bool playVoiceAndText);

  // --- bot ----------------------------------------------------------------
  void CallArtificalInteligence();
  void CheckCanTrucar(int chance, bool blefe);
  void BotTruco();
  void FinishTrucoCheck();
  int CheckPedidoTruco();
  // This seat's view of the table, as the bot rules read it.
  BotView MakeBotView() const;

  // --- seat display ------------------------------------------------------
  void UpdatePlayerUI(int idAvatar, const std::string& nickname, int level, const std::string& urlAvatar,
                      bool moldura);
  void UpdatePlayerUIPredefined(int idAvatar, const std::string& nicknameToUse, int idAvatarBot, bool moldura);
  void UpdateMoldura(bool moldura);
  const std::string& shownName() const { return shownName_; }
  int avatarId() const { return avatarId_; }

 private:
  engine::Task CheckSinal();
  // Runs the card choice for this turn and acts on it.
  void RunCardChoice();
  void RunScriptedTurn();

  std::string shownName_;
  int avatarId_ = 0;
};

}  // namespace truco
