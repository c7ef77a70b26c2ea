#pragma once
// The match controller: one per match screen. Runs a whole match over time,
// from the first deal to the end panel: deals, hands the turn to each seat,
// judges every card against the trick, decides hands (MatchRules), scores,
// ends games and the match; the truco bet and the special hand interrupt it
// at fixed points. Every wait is a frame task on this component, so
// stopping its tasks stops the flow (the run and refused-eleven paths do).
//
// Headless and fast: in `fastMode` card movements land at once; every other
// wait and every rule stays as it is, so a fast match and a timed one with
// the same seed decide exactly the same things (animations draw from their
// own random source for that reason).
//
// Online play is a seam: IsOnline() is false here and the online branches
// only name what the online layer will do. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/match/BotLevel.h"
#include "game/match/search/TableMemory.h"
#include "game/match/rules/Card.h"
#include "game/match/Deck.h"
#include "game/match/MatchContext.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Random.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Task.h"
#include "platform/engine/ui/Sprite.h"

namespace engine {
class Object;
}

namespace truco {

class PlayerBehaviour;
class ButtonsController;
class DesafiosController;
class InterfaceController;
class ScenarioController;
class PanelMaoOnze;
class MatchObserver;
struct SeatCards;
enum GameSounds : int;

class TrucoController : public engine::Component {
 public:
  // Movement step of card pictures (units per 0.01 s) and the landing distance.
  static constexpr float kMoveStep = 10;
  static constexpr float kLandDistance = 5;

  // --- state, named as the rules name it --------------------------------
  std::vector<int> lastUsedDeckOrdering;
  float currentTimer = 0;
  int teamOnze = 0;
  std::vector<int> deckOrdering;
  int qntCardsOnTable = 10;
  int timeVencedor = -1;
  int time01Point = 0;
  int time02Point = 0;
  int tentoPartida = 1;
  int jogadorComecou = 0;  // seat index
  int jogadorDaVez = 1;    // seat number
  int rodada = 0;
  bool playerJogou = true;
  bool time01cobriu = false;
  bool time02cobriu = false;
  bool canStartGame = false;
  bool cobrirCarta = false;
  bool playerCobrindo = false;
  int trucoId = 0;
  int trucoTeam = 0;
  Card cardWinning;
  std::vector<int> vencedoresRodada;
  std::vector<int> vencedoresJogos;
  Card manilhaGame;
  std::vector<engine::Ref<engine::Object>> listDeckCardsObjs;
  std::vector<engine::Ref<engine::Object>> listCardsOnTableObjs;
  std::vector<Card> listCardsOnTableCard;
  std::vector<engine::Ref<engine::Object>> listCardsOnMyHand;
  std::vector<PlayerBehaviour*> players;
  std::vector<engine::SpritePtr> cardsImgs;
  std::map<std::string, engine::SpritePtr> cardsImgsDic;
  engine::SpritePtr newCardSprite;

  // --- wiring (set by the screen before the first frame) ----------------
  DesafiosController* desafiosController = nullptr;
  ScenarioController* scenarioController = nullptr;
  InterfaceController* interfaceController = nullptr;
  ButtonsController* buttonsController = nullptr;
  engine::Object* mainCanvas = nullptr;
  engine::Object* backgroundCanvas = nullptr;
  MatchObserver* observer() const { return context->observer; }
  bool fastMode = false;
  // Deck orderings to deal instead of shuffled ones, first hands first.
  std::vector<std::vector<int>> forcedOrderings;

  // The match's settings, deck and reward sink, given by the screen that
  // builds it (MatchScene); a default one plays the default settings.
  std::shared_ptr<MatchContext> context = std::make_shared<MatchContext>();
  const MatchSettings& settings() const { return context->settings; }
  using RewardBase = MatchRewardSink::Balances;

  Deck& cardDeck() { return context->deck; }
  static bool IsOnline() { return false; }

  // --- lifecycle ---------------------------------------------------------
  void Awake() override;
  void Start() override;

  // --- match flow ----------------------------------------------------------
  void StartNewGame(bool isFirst);
  void DistribuirCartas(const std::vector<int>& deck);
  void AddCardsOnTable();
  void StartGame();
  engine::TaskHandle StartJogarRodada(bool sync);
  void JogaRodadaMyTurn();
  void JogaRodadaOtherTurn();
  void ProximaRodada(bool sync);
  void CheckVencedor();
  engine::TaskHandle StartContinueGame(float delay);
  void AddPointsEndRound();
  void CheckFimJogo();
  int CheckWinner() const;
  void HideIconTurn();
  engine::TaskHandle StartMoveToTarget(int idPlayer, Card card, bool proximaRodada);
  void CheckCardColor();
  void ClearCardsClass();
  void RemoveCardsOfPlayers();
  void RemoveCardsTable();

  // Judges `card` (already valued, 0 when covered) against the trick and puts
  // it on the table; the turn passes once it lands.
  void PlayCardIntoTrick(Card card, bool proximaRodada);

  // --- cards ------------------------------------------------------------------
  int CheckManilha(const Card& newCard) const;
  engine::SpritePtr CardImage(int number, int suit);
  bool CanCobrir(const Card& card);

  // --- truco and the special hand ------------------------------------------
  void UpdateTrucoValues();
  int GetOppositeTrucoTeam() const { return trucoTeam == 1 ? 2 : 1; }
  void PcoCardsCheck();
  bool Check11Phase();
  // Only the local team is at the special hand's score: the next hand opens its panel.
  bool LocalTeamFacesSpecialHand() const;
  // The special hand's panel as it shows (title, vira, the team's cards),
  // without showing it: the view fills it ahead while it is hidden.
  void FillSpecialHandPanel();
  void BotsAnwerMaoOnze();
  bool HasEveryoneAnswer11Hand() const;
  // Empty while someone is undecided; false when any member refused.
  std::optional<bool> GetAllAnswer11Hand() const;
  PlayerBehaviour* GetRefused11HandPlayer() const;
  void ResetAnswers11Hand();
  void LogMaoOnze() const;
  // Whether seat 1 may call truco now (score, alternation, level, turn).
  bool LocalPlayerCanTruco() const;

  // --- bots -------------------------------------------------------------------
  void ProcessBotsCards();
  void CheckBotsCards();
  // Every seat's hand strengths and aggressiveness, by seat index, as the
  // bot rules read the table.
  std::vector<SeatCards> SeatCardsOfTable() const;

  // --- results ----------------------------------------------------------------
  void OnWin();
  void OnLose();
  int GetPcoBonus() const;
  void ProcessWin(int goldBonus, int descBonus);

  // --- helpers for seats and controls --------------------------------------
  int SeatCount() const { return int(players.size()); }
  PlayerBehaviour* Seat(int seatNumber) const;
  void PlaySound(GameSounds sound);
  void Notify(const std::string& message);
  int handNumber() const { return handNumber_; }
  // How the bots play: the setup's level in an ordinary offline match, the
  // rule bots in the cup and online (every client computes the same play).
  BotLevel OfflineBotLevel() const;
  // What the table showed in this hand, for the bots that reason about it.
  TableMemory tableMemory;
  int gameNumber() const { return int(vencedoresJogos.size()) + 1; }
  // Finished tricks of the hand.
  int FinishedTricks() const { return int(vencedoresRodada.size()); }
  bool matchOver() const { return matchOver_; }
  int matchWinner() const { return matchWinner_; }
  // A random source for what only looks (card turns, voices, signal delays),
  // apart from the rules' draws.
  engine::Random& animationRandom() { return context->looksRandom; }
  // The rules' draws (shuffles, covers, the bots' and the automatic player's
  // numbers) on a source of their own, so what the screen draws (layouts,
  // avatars, voices) never shifts them: the same seed plays the same match
  // whatever the art. Seeded from `rulesSeed` when set, else from the engine.
  engine::Random& rulesRandom() { return context->rulesRandom; }
  std::optional<std::uint64_t> rulesSeed;

 private:
  engine::Task MatchStart();
  engine::Task AddCardsToPlayers();
  engine::Task JogarRodada(bool sync);
  engine::Task MoveToTarget(int idPlayer, Card card, bool proximaRodada);
  engine::Task ContinueGame(float delay);
  engine::Task MoveCardsToTrash();
  engine::Task StartNewGameSoon();
  engine::Task WaitingMaoOnze();
  engine::Task MoveToHand(engine::Ref<engine::Object> picture, PlayerBehaviour* seat);
  engine::Task MoveTrash(engine::Ref<engine::Object> picture);
  engine::Task MovePicture(engine::Ref<engine::Object> picture, engine::Vec3 target, float startTurn,
                           float minTurn, float maxTurn);

  engine::Object* MakeCardPicture(engine::Object* parent, const std::string& name, engine::SpritePtr face);
  engine::Object* TableSlot(int idPlayer) const;
  engine::Vec3 DeckPosition() const;
  void ResetCardWinning();
  void CreateLocalHandCards();
  void ShowSpecialHandPanel();

  int handNumber_ = 0;
  bool matchOver_ = false;
  int matchWinner_ = 0;
};

}  // namespace truco
