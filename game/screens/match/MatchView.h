#pragma once
// The one view of the match screen: every object of it is made, animated
// and styled here, from the controller's state and the events it hands over
// (MatchPresenter): the table (a layout drawn from the engine's source, one
// seat per player in its place with avatar, name, gender, team and frame,
// the computer opponents' pictures, the card places), the deck pile, the
// cards dealt to each seat and flying to the table, their colours as the
// trick goes, the local face-up cards to tap, the trick and game markers,
// the notices and their sounds, the seats' voices and balloons, the call,
// proposal and special-hand panels, and the end panel. The rules and the
// controller touch no picture.
//
// Bare (Attach: the simulator, tests) it keeps stand-in pictures and no
// layout. Dressed (Dress: the screen) it also puts the generated art on
// every element and lays them out at the 1920x1080 reference (score board,
// markers, controls, every panel; MatchViewPanels.cpp), dresses the table
// once it is set (MatchViewDress.cpp), keeps the cards' faces, backs, sizes
// and tilts, styles the notifications, adds the exit button and the debug
// overlay, and connects the buttons the controls leave to the screen. Its
// only actions are the presses of its buttons, through the controls.
// Main thread only.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/match/MatchPresenter.h"
#include "game/screens/MatchScreenLooks.h"
#include "game/screens/match/MatchScene.h"
#include "game/match/rules/Card.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/ui/Sprite.h"

namespace engine {
class Button;
class Object;
class Image;
class Text;
}  // namespace engine

namespace truco {

class PlayerBehaviour;
class ScenarioController;
class SeatView;
class TrucoDebug;
struct TableLayout;

class MatchView final : public engine::Component, public MatchPresenter {
 public:
  // Movement step of card pictures (units per 0.01 s) and the landing distance.
  static constexpr float kMoveStep = 10;
  static constexpr float kLandDistance = 5;

  // The view of `scene`'s match, made on first use; the controller shows through it.
  static MatchView* Attach(MatchScene& scene);
  // The same view dressed for the screen, right after MatchScene::Build.
  static MatchView* Dress(MatchScene& scene);
  // The game's match screens drawn by this view, its pictures drawn while
  // the loading screen shows.
  static MatchScreenLooks Looks();
  // The pictures the screen needs, drawn a step at a time (a loading screen
  // runs them one per frame); whatever is not drawn yet is drawn on first use.
  static std::vector<engine::PreparationStep> PreparationSteps();

  MatchScene scene;
  // --- the table, built once the screen runs ---------------------------------
  ScenarioController* scenarioController = nullptr;
  int levelBackgroundIndex = 0;
  std::vector<engine::Object*> cardsPositions;  // card places by seat number - 1
  // Where seat `seat` shows round the table, 1 the bottom (this device's
  // seat; online the table is turned to it).
  int ShownNumber(int seat) const;
  bool tableReady = false;
  void Start() override;
  void LateUpdate() override;

  // --- the dressed screen ---------------------------------------------------------
  TrucoDebug* trucoDebug = nullptr;
  engine::Button* btnMenu = nullptr;
  engine::Text* txtHandValue = nullptr;
  engine::Text* txtTrucoTitle = nullptr;
  engine::Text* txtTrucoLine = nullptr;
  engine::Text* txtWaitingTruco = nullptr;
  engine::Text* txtWaitingOnze = nullptr;
  engine::Object* seatOverlay = nullptr;
  std::vector<SeatView*> seatViews;
  bool dressed() const { return dressed_; }
  bool tableDressed() const { return tableDressed_; }
  int qntCardsOnTable = 10;
  std::vector<engine::Ref<engine::Object>> listDeckCardsObjs;
  std::vector<engine::Ref<engine::Object>> listCardsOnTableObjs;
  std::vector<engine::Ref<engine::Object>> listCardsOnMyHand;
  // Card faces by picture name (placeholders until the screen gives its art).
  std::vector<engine::SpritePtr> cardsImgs;
  std::map<std::string, engine::SpritePtr> cardsImgsDic;
  void SetCardFaces(std::vector<engine::SpritePtr> faces);
  engine::SpritePtr CardImage(int number, int suit);

  // Off online: the end panel shows no rematch and no reward lines (the
  // backend pays the pot, which the online match screen shows there).
  bool showsRewards = true;

  // Only the local team is at the special hand's score: the next hand opens its panel.
  bool LocalTeamFacesSpecialHand() const;
  // The special hand's panel as it shows (title, vira, the team's cards),
  // without showing it: the screen fills it ahead while it is hidden.
  void FillSpecialHandPanel();
  // The marker picture name shown for trick i (0..2) and game i.
  const std::string& TrickMarker(int i) const { return trickMarkers_[i]; }
  const std::string& GameMarker(int i) const { return gameMarkers_[i]; }

  // --- MatchPresenter ---------------------------------------------------------
  void ClearForDeal() override;
  engine::Task ShowDeal() override;
  void ShowAction(const TrucoAction& action, const TrucoEvents& events, int levelBefore) override;
  void HideTurns() override;
  void ShowTurn(int seat) override;
  engine::Task ShowPlay(const TrucoEvent& played) override;
  void ShowTrickEnd(const TrucoEvent& trick, const TrucoEvent* hand) override;
  engine::Task ClearTable(bool handOver) override;
  void ShowNextTrick() override;
  void ShowTrucoWait() override;
  void HideTrucoWait() override;
  void ShowAnswerResolved(const TrucoEvent& answered) override;
  void ShowSpecialHandOffer(int team) override;
  void HideSpecialHand() override;
  void ShowCovering() override;
  void ShowScore() override;
  void CloseBalloons(float seconds) override;
  void ShowSignal(int seat, int signal) override;
  void ShowMatchEnd(const MatchRewardSink::Balances& reward, int goldBonus, int descBonus) override;

 private:
  void BuildHud();
  void BuildPanels();
  void BuildTrucoPanels();
  void BuildSpecialHandPanel();
  void BuildEndPanels();
  void BuildSignalPanel();
  void DressTable();
  void UpdateCards();
  void UpdateHud();
  void UpdatePanels();
  void UpdateNotification();

  engine::Task BuildTable();
  void InstantiateBackground(const TableLayout& layout);
  void InstantiateOfflinePlayers();
  // The seats of an online table, from the context's profiles.
  void InstantiateOnlinePlayers();
  void SetupCardsPositions();
  PlayerBehaviour* InstantiatePlayers(const std::string& playerObj, int position, int idAvatar,
                                      const std::string& urlAvatar, bool predefinedAvatar, int level,
                                      const std::string& nickname, std::optional<bool> botFemale = {},
                                      int avatarIdBot = -1);
  int GetBotLevel(int idValue) const;
  // One seat's objects (frame, portrait, name, rank, turn ring, card places,
  // balloon) under `parent`, named `name` (its place: "playerTop"...).
  static engine::Object* MakeSeat(const std::string& name, engine::Object* parent);

  // The points of this device's team and of the rivals.
  void ShowScore(int ours, int theirs);
  void ShowCallButton();
  void ShowTrucoCall(int seat, bool showPartnersCards);
  void PartnersSayTheirCards();
  void Notify(const std::string& message);
  void Say(PlayerBehaviour& seat, const std::string& text, float seconds);
  void PlayVoice(PlayerBehaviour& seat, int voice);
  void PlaySound(int sound);
  PlayerBehaviour* Seat(int seatNumber) const;
  void CheckCardColor();
  void RemoveCardPictures(PlayerBehaviour& seat, const Card& card);
  void CreateLocalHandCards();
  void AddCardsOnTable();
  void SetMarker(engine::Image* image, std::string& slot, const char* sprite);
  engine::Object* MakeCardPicture(engine::Object* parent, const std::string& name, engine::SpritePtr face);
  engine::Object* TableSlot(int idPlayer) const;
  engine::Vec3 DeckPosition() const;
  engine::Task MoveToHand(engine::Ref<engine::Object> picture, PlayerBehaviour* seat);
  engine::Task MoveTrash(engine::Ref<engine::Object> picture);
  engine::Task MovePicture(engine::Ref<engine::Object> picture, engine::Vec3 target, float startTurn,
                           float minTurn, float maxTurn);

  // The trick's cards and best card as the table shows them (the state
  // starts the next trick at once).
  Card shownWinning_;
  std::vector<Card> shownTable_;
  engine::SpritePtr lastFace_;
  std::array<std::string, 3> trickMarkers_;
  std::array<std::string, 5> gameMarkers_;
  bool dressed_ = false;
  bool tableDressed_ = false;
};

}  // namespace truco
