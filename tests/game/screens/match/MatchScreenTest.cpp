#include "game/screens/match/MatchView.h"

#include <gtest/gtest.h>

#include "game/screens/match/SeatView.h"

#include "game/screens/match/BalloonController.h"
#include "game/screens/match/PanelMaoOnze.h"
#include "game/screens/match/TrucoDebug.h"
#include "game/screens/match/MatchArt.h"
#include "platform/engine/core/Debug.h"
#include "tests/game/screens/match/MatchHarness.h"
#include "tests/game/screens/match/MatchScreenFixture.h"

namespace truco::testing {
namespace {

// A 2x2 deal: seat 2 (the rival on the right) leads the first hand.
const std::vector<std::vector<std::string>> kHands2x2 = {
    {"TRES-COPAS", "DOIS-PAUS", "AS-ESPADAS"},
    {"SETE-OUROS", "SEIS-COPAS", "REIS-PAUS"},
    {"QUATRO-COPAS", "SETE-PAUS", "DAMA-OUROS"},
    {"SEIS-PAUS", "VALETE-COPAS", "DAMA-ESPADAS"},
};

void ScriptBots(MatchScreenFixture& f, const std::vector<std::deque<std::string>>& plays) {
  for (size_t i = 0; i < plays.size(); ++i) f.tc().players[i + 1]->scriptedPlays = plays[i];
}

std::unique_ptr<MatchScreenFixture> TwoAgainstTwo(std::uint64_t seed = 3) {
  // With the debug overlay, which some cases use to reach eleven.
  auto f = std::make_unique<MatchScreenFixture>(
      TableSettings{.qntPlayers = 2, .melhorDe = 1, .seed = seed, .debugTools = true});
  // Dealt before the table exists, so it is set first.
  f->scene.trucoController->forcedOrderings = {MatchHarness::OrderingFor(1, "QUATRO-OUROS", kHands2x2)};
  EXPECT_TRUE(f->RunUntil([&] { return f->TableReady(); }));
  return f;
}

TEST(MatchScreen, RivalCallsTrucoAndThePlayerAcceptsOnThePanel) {
  auto f = TwoAgainstTwo();
  ScriptBots(*f, {{"TRUCO", "SETE-OUROS", "SEIS-COPAS", "REIS-PAUS"},
                  {"QUATRO-COPAS", "SETE-PAUS", "DAMA-OUROS"},
                  {"SEIS-PAUS", "VALETE-COPAS", "DAMA-ESPADAS"}});
  InterfaceController& ui = f->ui();
  ASSERT_TRUE(f->RunUntil([&] { return ui.panelTrucar->activeSelf(); }));
  f->Frames(1);
  EXPECT_EQ(f->view->txtTrucoTitle->text, "TRUCO!");
  f->Screenshot("match-2x2-truco-panel.png");
  EXPECT_EQ(SeatView::Of(f->tc().Seat(2))->ballonController->text(), "Truco");
  EXPECT_TRUE(ui.btnAumentarTento->gameObject()->activeInHierarchy());
  EXPECT_EQ(ui.btnAumentarTento->gameObject()->Find("Text")->GetComponent<engine::Text>()->text, "Pedir Seis");
  // The table under the panel takes no taps meanwhile.
  EXPECT_NE(f->Tap(f->HandCards()[0]), f->HandCards()[0]);

  EXPECT_EQ(f->Tap(ui.btnAceitarTruco), ui.btnAceitarTruco->gameObject());
  EXPECT_FALSE(ui.panelTrucar->activeSelf());
  EXPECT_EQ(SeatView::Of(f->tc().Seat(1))->ballonController->text(), "Desce marreco!");
  ASSERT_TRUE(f->RunUntil([&] { return f->tc().state().tentoPartida == 3; }));
  f->Frames(1);
  EXPECT_EQ(f->view->txtHandValue->text, "Mão vale 3");
  EXPECT_FALSE(ui.panelInvisible->activeSelf());
  // The rival goes on with its turn: its card lands at its place on the table.
  ASSERT_TRUE(f->RunUntil([&] { return f->view->listCardsOnTableObjs.size() == 1; }));
  engine::Object* card = f->view->listCardsOnTableObjs[0].get();
  EXPECT_EQ(card->parent(), f->scene.view->cardsPositions[1]);
}

TEST(MatchScreen, CoveringFromTheSecondTrick) {
  auto f = TwoAgainstTwo();
  ScriptBots(*f, {{"SETE-OUROS", "SEIS-COPAS", "REIS-PAUS"},
                  {"QUATRO-COPAS", "SETE-PAUS", "DAMA-OUROS"},
                  {"SEIS-PAUS", "VALETE-COPAS", "DAMA-ESPADAS"}});
  InterfaceController& ui = f->ui();
  ASSERT_TRUE(f->RunUntil([&] { return f->LocalTurn(); }));
  // First trick: no cover button to press; a tap at its place takes nothing there.
  EXPECT_FALSE(ui.btnCobrir->gameObject()->activeInHierarchy());
  const std::string before = f->Snapshot();
  EXPECT_FALSE(ui.btnCobrir->Press());
  EXPECT_EQ(f->Snapshot(), before);
  EXPECT_EQ(f->Tap(f->HandCard("TRES-COPAS")), f->HandCard("TRES-COPAS"));

  // The three wins the first trick; the local seat leads the second.
  ASSERT_TRUE(f->RunUntil([&] { return f->LocalTurn() && f->tc().FinishedTricks() == 1; }));
  f->Frames(1);
  ASSERT_TRUE(ui.btnCobrir->gameObject()->activeInHierarchy());
  EXPECT_EQ(ui.txtCobrir->text, "Cobrir");
  f->Tap(ui.btnCobrir);
  EXPECT_EQ(ui.txtCobrir->text, "Cobrindo");
  f->Tap(ui.btnCobrir);
  EXPECT_EQ(ui.txtCobrir->text, "Cobrir");
  f->Tap(ui.btnCobrir);
  ASSERT_EQ(ui.txtCobrir->text, "Cobrindo");
  f->Tap(f->HandCard("AS-ESPADAS"));
  f->Frames(2);
  ASSERT_EQ(f->view->listCardsOnTableObjs.size(), 1u);
  auto* face = f->view->listCardsOnTableObjs[0]->GetComponent<engine::Image>();
  EXPECT_EQ(face->sprite, MatchArt::SmallCardBack());
  EXPECT_EQ(f->tc().state().listCardsOnTableCard[0].value, 0);
  // Once covered, the team's button goes for the rest of the trick.
  EXPECT_FALSE(ui.btnCobrir->gameObject()->activeSelf());
}

TEST(MatchScreen, TrucoAfterPlayingLeavesTheScreenAsItWas) {
  auto f = TwoAgainstTwo();
  ScriptBots(*f, {{"SETE-OUROS", "SEIS-COPAS", "REIS-PAUS"},
                  {"QUATRO-COPAS", "SETE-PAUS", "DAMA-OUROS"},
                  {"SEIS-PAUS", "VALETE-COPAS", "DAMA-ESPADAS"}});
  ASSERT_TRUE(f->RunUntil([&] { return f->LocalTurn(); }));
  f->Tap(f->HandCard("DOIS-PAUS"));
  f->Frames(1);
  engine::LogCapture log;
  const std::string before = f->Snapshot();
  EXPECT_EQ(f->Tap(f->ui().btnTrucar), f->ui().btnTrucar->gameObject());
  EXPECT_TRUE(log.Contains("Não pode trucar"));
  EXPECT_EQ(f->Snapshot(), before);
  EXPECT_EQ(f->tc().state().trucoTeam, 0);
  // Nor does a card tap play a second card in the trick.
  const size_t onTable = f->view->listCardsOnTableObjs.size();
  f->Tap(f->HandCards()[0]);
  EXPECT_EQ(f->view->listCardsOnTableObjs.size(), onTable);
  EXPECT_EQ(f->HandCards().size(), 2u);
}

TEST(MatchScreen, HandOfElevenPanelShowsThePartnersCards) {
  if (TrucoDebug::releaseBuild()) GTEST_SKIP() << "reaches eleven through the debug overlay";
  auto f = TwoAgainstTwo();
  TrucoDebug& debug = *f->view->trucoDebug;
  ASSERT_TRUE(f->RunUntil([&] { return debug.autoOnzeSelf->gameObject()->activeInHierarchy(); }));
  // Before the deal ends, the overlay puts the team at eleven.
  f->Tap(debug.autoOnzeSelf);
  f->Tap(debug.win);
  EXPECT_EQ(f->tc().state().time01Point, 11);
  InterfaceController& ui = f->ui();
  // What the hidden panel held on the frame before it opened: filled ahead,
  // so the renderer has its pictures made when it shows.
  std::vector<engine::SpritePtr> hiddenCards;
  std::string hiddenTitle;
  ASSERT_TRUE(f->RunUntil([&] {
    if (ui.panelOnze->activeSelf()) return true;
    hiddenTitle = ui.txtMaoDezOnze->text;
    hiddenCards.clear();
    for (auto* image : ui.maosDeOnze[1]->imgCards) hiddenCards.push_back(image->sprite);
    hiddenCards.push_back(ui.imgOnzeVira->sprite);
    return false;
  }));
  f->Frames(1);
  EXPECT_EQ(ui.txtMaoDezOnze->text, "MAO DE ONZE");
  EXPECT_EQ(hiddenTitle, ui.txtMaoDezOnze->text);
  std::vector<engine::SpritePtr> shownCards;
  for (auto* image : ui.maosDeOnze[1]->imgCards) shownCards.push_back(image->sprite);
  shownCards.push_back(ui.imgOnzeVira->sprite);
  EXPECT_EQ(hiddenCards, shownCards);
  ASSERT_TRUE(ui.maosDeOnze[1]->gameObject()->activeSelf());
  EXPECT_FALSE(ui.maosDeOnze[2]->gameObject()->activeSelf());
  PlayerBehaviour* partner = f->tc().Seat(3);
  EXPECT_EQ(ui.maosDeOnze[0]->txtName->text, "Jogador");
  EXPECT_EQ(ui.maosDeOnze[1]->txtName->text, SeatView::Of(partner)->shownName());
  for (int k = 0; k < 3; ++k) {
    const Card& c = f->tc().state().seats[2].pCards[k];
    EXPECT_EQ(ui.maosDeOnze[1]->imgCards[k]->sprite, MatchArt::CardFace(c.Number, c.Suit)) << k;
  }
  EXPECT_EQ(ui.imgOnzeVira->sprite, MatchArt::CardFace(QUATRO, OUROS));
  f->Screenshot("match-2x2-hand-of-eleven.png");

  EXPECT_EQ(f->Tap(ui.panelOnzeButton01), ui.panelOnzeButton01->gameObject());
  EXPECT_FALSE(ui.panelOnze->activeSelf());
  EXPECT_EQ(SeatView::Of(f->tc().Seat(1))->ballonController->text(), "Vamos jogar!");
}

TEST(MatchScreen, SignalsAndExitPanels) {
  auto f = TwoAgainstTwo();
  InterfaceController& ui = f->ui();
  ASSERT_TRUE(f->RunUntil([&] { return f->LocalTurn(); }));
  f->Tap(ui.btnSinais);
  ASSERT_TRUE(ui.panelSinais->activeSelf());
  f->Screenshot("match-2x2-signals.png");
  f->Tap(ui.sinaisButtons[1]);
  EXPECT_FALSE(ui.panelSinais->activeSelf());
  BalloonController* mine = SeatView::Of(f->tc().Seat(1))->ballonController;
  EXPECT_TRUE(mine->IsShown());
  EXPECT_EQ(mine->sinalShown, 2);
  f->Frames(1);
  EXPECT_EQ(mine->imgSinal->sprite, MatchArt::Signal(2));
  // A tap on a balloon puts it away.
  f->Tap(mine);
  EXPECT_FALSE(mine->IsShown());

  f->Tap(f->view->btnMenu);
  ASSERT_TRUE(ui.panelExitGame->activeSelf());
  f->Screenshot("match-2x2-exit.png");
  // The open panel lies over the controls.
  EXPECT_NE(f->Tap(f->view->btnMenu), f->view->btnMenu->gameObject());
  f->Tap(ui.panelExitGame->Find("btnFicar"));
  EXPECT_FALSE(ui.panelExitGame->activeSelf());
  f->Tap(f->view->btnMenu);
  f->Tap(ui.panelExitGame->Find("btnSair"));
  f->Frames(2);
  EXPECT_EQ(f->engine().scenes().GetActiveScene()->name(), "GameMenu");
}

TEST(MatchScreen, TheHandCardsArriveWithTheDeal) {
  MatchScreenFixture f({.qntPlayers = 1});
  auto flying = [&] {
    int n = 0;
    for (engine::Object* o : SeatView::Of(f.tc().Seat(1))->rectCardsHand->children()) n += !o->IsDestroyed() && o->activeSelf();
    return n;
  };
  auto shown = [&](engine::Object* card) { return card->GetComponent<engine::Image>()->enabled(); };
  ASSERT_TRUE(f.RunUntil([&] { return f.HandCards().size() == 3; }));
  ASSERT_GT(flying(), 0);
  // Seat 1 leads, so its turn comes while its cards still fly.
  f.tc().debugState().jogadorComecou = 0;
  f.tc().debugState().jogadorDaVez = 1;
  bool tappedMidDeal = false;
  while (flying() > 0) {
    int faceUp = 0;
    for (engine::Object* card : f.HandCards()) {
      faceUp += shown(card);
      if (shown(card)) continue;
      EXPECT_NE(f.Tap(card), card);
      tappedMidDeal |= f.LocalTurn();
    }
    // The player never sees more than their three cards.
    ASSERT_LE(faceUp + flying(), 3);
    f.Frames(1);
  }
  EXPECT_TRUE(tappedMidDeal);
  EXPECT_TRUE(f.view->listCardsOnTableObjs.empty());
  f.Frames(1);
  for (engine::Object* card : f.HandCards()) EXPECT_TRUE(shown(card));
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn(); }));
  engine::Object* card = f.HandCards()[1];
  EXPECT_EQ(f.Tap(card), card);
  EXPECT_EQ(f.view->listCardsOnTableObjs.size(), 1u);
}

TEST(MatchScreen, EveryNotificationGetsItsBanner) {
  MatchScreenFixture f({.qntPlayers = 1});
  ASSERT_TRUE(f.RunUntil([&] { return f.TableReady(); }));
  // A notice that went away before the next came: the next one is often
  // made where the old one was.
  for (int i = 0; i < 20; ++i) {
    f.ui().SendMessageNotification("Aviso " + std::to_string(i));
    f.Frames(1);
    engine::Object* note = f.ui().messageInstantiated.get();
    ASSERT_NE(note, nullptr);
    EXPECT_NE(note->Find("banner"), nullptr) << "notice " << i;
    engine::Object::Destroy(note);
    f.Frames(1);
  }
}

TEST(MatchScreen, AWaitingLineGivesWayToANotice) {
  MatchScreenFixture f({.qntPlayers = 1});
  ASSERT_TRUE(f.RunUntil([&] { return f.TableReady(); }));
  engine::Object* waiting = f.ui().panelWaitingTruco;
  waiting->SetActive(true);
  f.Frames(1);
  engine::Object* banner = waiting->Find("banner");
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->activeInHierarchy());
  // Both sit in the middle of the table: one over the other cannot be read.
  f.ui().SendMessageNotification("Time rival venceu a rodada!");
  f.Frames(1);
  EXPECT_FALSE(banner->activeInHierarchy());
  engine::Object::Destroy(f.ui().messageInstantiated.get());
  f.Frames(2);
  EXPECT_TRUE(banner->activeInHierarchy());
  // A notice kept hidden under the truco panel comes back as the panel
  // closes: on that very frame the waiting line already gives way.
  f.ui().SendMessageNotification("Amarrou!");
  f.ui().panelTrucar->SetActive(true);
  f.Frames(1);
  engine::Object* note = f.ui().messageInstantiated.get();
  ASSERT_NE(note, nullptr);
  EXPECT_FALSE(note->activeSelf());
  f.ui().panelTrucar->SetActive(false);
  f.Frames(1);
  EXPECT_TRUE(note->activeInHierarchy());
  EXPECT_FALSE(banner->activeInHierarchy());
}

TEST(MatchScreen, ForcedWinEndsOnTheEndPanelAndRematchStartsAgain) {
  if (TrucoDebug::releaseBuild()) GTEST_SKIP() << "forces the result through the debug overlay";
  MatchScreenFixture f({.qntPlayers = 1, .melhorDe = 3, .seed = 5, .debugTools = true});
  TrucoDebug& debug = *f.view->trucoDebug;
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn(); }));
  f.Tap(debug.autoWin);
  EXPECT_TRUE(f.scene.context->autoResult);
  InterfaceController& ui = f.ui();
  ASSERT_TRUE(f.RunUntil([&] {
    if (f.LocalTurn() && !f.HandCards().empty()) f.Tap(f.HandCards()[0]);
    return ui.panelEndGame->activeSelf();
  }));
  f.Frames(1);
  EXPECT_TRUE(ui.txtEndGameWin->gameObject()->activeSelf());
  EXPECT_FALSE(ui.txtEndGameLose->gameObject()->activeSelf());
  EXPECT_EQ(ui.panelEndGame->Find("txtGames")->GetComponent<engine::Text>()->text, "Jogos: 3 x 0");
  EXPECT_TRUE(ui.btnRevanche->gameObject()->activeInHierarchy());
  f.Tap(ui.btnRevanche);
  f.Frames(2);
  EXPECT_EQ(f.matchScreensBuilt, 2);
  // The rematch is a match of its own: the forced result stays behind.
  EXPECT_FALSE(f.scene.context->autoResult);
}

}  // namespace
}  // namespace truco::testing

namespace truco::testing {
namespace {

// The overlay forces wins that pay: asked for (--debug) or in a debug build,
// never with the release flag, whatever else the build says.
TEST(MatchScreen, DebugOverlayOnlyWhereTestingHappens) {
  struct Case {
    bool requested, debugBuild, releaseBuild, allowed;
  } cases[] = {{false, false, false, false}, {true, false, false, true}, {false, true, false, true},
               {true, true, true, false},    {true, false, true, false}};
  for (const Case& c : cases)
    EXPECT_EQ(TrucoDebug::Allowed(c.requested, c.debugBuild, c.releaseBuild), c.allowed)
        << c.requested << c.debugBuild << c.releaseBuild;

  for (bool requested : {false, true}) {
    MatchScreenFixture f({.qntPlayers = 1, .debugTools = requested});
    const bool shown = TrucoDebug::Allowed(requested);
    EXPECT_EQ(f.scene.context->debugTools, shown);
    ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn(); }));
    f.Frames(2);
    TrucoDebug& debug = *f.view->trucoDebug;
    EXPECT_EQ(debug.gameObject()->Find("Back")->activeSelf(), shown);
    const int before = f.tc().state().time01Point;
    for (engine::Button* b : {debug.autoWin, debug.autoLose, debug.autoOnzeSelf, debug.win}) {
      EXPECT_EQ(b->gameObject()->activeInHierarchy(), shown);
      f.Tap(b);
    }
    // Hidden, the presses reach nothing: no score moves, no result is forced.
    EXPECT_EQ(f.tc().state().time01Point != before, shown);
    EXPECT_EQ(f.scene.context->autoResult, shown);
    if (shown) {
      EXPECT_NE(debug.debugText->text.find("\n trucoId=0"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace truco::testing
