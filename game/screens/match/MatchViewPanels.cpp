/*
 * Builds the match interface once, then keeps its changing parts current. Dress runs BuildHud and
 * BuildPanels a single time; they place the existing elements, create the missing labels and keep
 * pointers to the ones that change. UpdatePanels runs later from LateUpdate and writes through
 * those pointers without testing them, so building has to come first. It runs after
 * UpdateNotification, because the waiting lines depend on whether the notice is showing in that
 * same frame. Some panels are filled while still hidden, so that they open already drawn.
 */
#include "game/screens/match/MatchView.h"

// MatchView: the score board, the controls and every panel, placed on
// the 1920x1080 reference; and what the panels show that changes.
#include <algorithm>
#include <string>

#include "game/art/SignalArt.h"
#include "game/screens/match/ButtonsController.h"
#include "game/screens/match/InterfaceController.h"
#include "game/match/rules/MatchRules.h"
#include "game/screens/match/PanelMaoOnze.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/screens/match/TrucoDebug.h"
#include "game/screens/match/HandView.h"
#include "game/screens/match/MatchArt.h"
#include "game/screens/match/MatchStyle.h"
#include "game/screens/match/SeatView.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Utf8.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiTree.h"

namespace truco {

using engine::Object;
using engine::Vec2;

namespace {

// Gives a round or game marker its shape and place but no colour: UpdateHud tints it every frame
// from the results. The image must exist, since it is used untested.
engine::Image* Marker(engine::Image* image, Vec2 offset, float size) {
  MatchStyle::Place(image->gameObject(), offset, {size, size});
  image->sprite = MatchArt::Marker();
  image->raycastTarget = false;
  return image;
}

// The offset is relative to the button's parent, which suits buttons inside a panel; PlaceButtonAt
// takes a point on the whole screen instead.
void PlaceButton(engine::Button* button, Vec2 offset, Vec2 size, engine::Color color, int fontSize,
                 engine::Text* label = nullptr) {
  MatchStyle::Place(button->gameObject(), offset, size);
  MatchStyle::StyleButton(button, color, fontSize, label);
}

// The point is measured on the 1920x1080 reference from the bottom left, y upwards: {1775, 86} is
// the bottom right corner area, {1846, 1034} the top right.
void PlaceButtonAt(engine::Button* button, Vec2 at, Vec2 size, engine::Color color, int fontSize,
                   engine::Text* label = nullptr) {
  MatchStyle::PlaceAbsolute(button->gameObject(), at, size);
  MatchStyle::StyleButton(button, color, fontSize, label);
}

// Makes only the parts: a picture, the button and a child named "Text" for the label. Size, place
// and look are still unset, so the caller follows up with one of the placing helpers.
engine::Button* NewButton(Object* parent, const std::string& name, const std::string& label) {
  Object* o = Object::Create(name, parent);
  o->AddComponent<engine::Image>();
  auto* button = o->AddComponent<engine::Button>();
  Object* text = Object::Create("Text", o);
  text->AddComponent<engine::Text>()->text = label;
  return button;
}

// A waiting line over the table, on a clear panel that still blocks input.
engine::Text* WaitingBanner(Object* panel, const std::string& text) {
  // Only the colour goes clear. The panel's raycastTarget is left alone, unlike the pill's below,
  // because the panel is what holds taps back.
  if (auto* image = panel->GetComponent<engine::Image>()) image->color = engine::Color::Clear();
  Object* banner = Object::Create("banner", panel);
  MatchStyle::Place(banner, {0, 40}, {760, 76});
  auto* pill = banner->AddComponent<engine::Image>();
  pill->sprite = MatchArt::Pill();
  pill->type = engine::ImageType::Sliced;
  pill->raycastTarget = false;
  // The label is returned but the banner is its parent: UpdatePanels hides the line through
  // label->gameObject()->parent(), which leaves the panel itself active and blocking.
  engine::Text* label = MatchStyle::Label(banner, "txtWaiting", text, 32, {0, 0}, {720, 60});
  return label;
}

// Accepts a null timer, so callers can pass on a failed lookup. Whether the match is online is
// read here once, while the panels are built, and not followed afterwards.
void HideTimerOffline(Object* timer) {
  if (!timer) return;
  auto* ring = timer->GetComponent<engine::Image>();
  if (ring) {
    ring->sprite = MatchArt::Ring();
    ring->type = engine::ImageType::Filled;
    ring->color = MatchColors::Gold();
    ring->raycastTarget = false;
  }
  // Offline answers have no clock.
  timer->SetActive(TrucoController::IsOnline());
}

}  // namespace

void MatchView::BuildHud() {
  InterfaceController& ui = *scene.interfaceController;
  TrucoController* tc = scene.trucoController;
  ButtonsController* controls = scene.buttonsController;
  Object* root = ui.gameObject();

  // Under everything else of the interface: the hand, then the score board.
  ui.canvasPlayerHand->SetSiblingIndex(0);
  HandView::Attach(ui.canvasPlayerHand, tc);

  Object* board = Object::Create("ScoreBoard", root);
  // Low siblings are drawn first. The board goes in at 0, the hand value at 1 and the debug box at
  // 2, each pushing up what was there, so the three end in that order at the bottom. Changing one
  // index or the order of creation shifts the others.
  board->SetSiblingIndex(0);
  MatchStyle::PlaceAbsolute(board, {150, 945}, {284, 264});
  auto* boardImage = board->AddComponent<engine::Image>();
  boardImage->sprite = MatchArt::Panel();
  boardImage->type = engine::ImageType::Sliced;
  MatchStyle::Label(board, "lblNos", "NÓS", 24, {-66, 98}, {120, 32}, MatchColors::TeamBlue());
  MatchStyle::Label(board, "lblEles", "ELES", 24, {66, 98}, {120, 32}, MatchColors::TeamRed());
  MatchStyle::Label(board, "lblVersus", "x", 30, {0, 52}, {40, 40}, MatchColors::Gold());
  MatchStyle::Label(board, "lblRodadas", "RODADAS", 17, {0, 6}, {200, 24}, MatchColors::Gold());
  MatchStyle::Label(board, "lblJogos", "JOGOS", 17, {0, -62}, {200, 24}, MatchColors::Gold());

  // The scores are placed on the screen, not within the board, so their numbers repeat its centre:
  // 150 - 66 = 84 and 150 + 66 = 216 put them under NÓS and ELES, and 945 + 52 = 997 level with
  // the "x". Moving the board means moving these, both marker rows and the hand value too.
  MatchStyle::PlaceAbsolute(ui.txtTentoPartidaBlue->gameObject(), {84, 997}, {120, 70});
  MatchStyle::StyleText(ui.txtTentoPartidaBlue, 62, MatchColors::Cream());
  MatchStyle::PlaceAbsolute(ui.txtTentoPartidaRed->gameObject(), {216, 997}, {120, 70});
  MatchStyle::StyleText(ui.txtTentoPartidaRed, 62, MatchColors::Cream());

  // The row is the parent of its first marker. It is moved as a whole, and the markers are then
  // spaced inside it at -54, 0 and 54.
  Object* tricks = ui.imgVencedorRodada[0]->gameObject()->parent();
  MatchStyle::PlaceAbsolute(tricks, {150, 920}, {170, 44});
  for (int i = 0; i < 3; ++i) Marker(ui.imgVencedorRodada[i], {(i - 1) * 54.f, 0}, 38);
  Object* games = ui.imgJogos[0]->gameObject()->parent();
  MatchStyle::PlaceAbsolute(games, {150, 850}, {220, 32});
  // The clamp keeps the count within the five markers there are. All five are placed, but the row
  // is centred on the first "shown" of them: best of 3 gives -36, 0, 36 and then 72, 108 for the
  // rest. Dividing by 2.f keeps the half step an even count needs, such as -18 and 18 for two.
  const int shown = std::clamp(scene.trucoController->settings().melhorDe, 1, 5);
  for (int i = 0; i < 5; ++i) Marker(ui.imgJogos[i], {(i - (shown - 1) / 2.f) * 36, 0}, 28);

  Object* value = Object::Create("HandValue", root);
  value->SetSiblingIndex(1);
  MatchStyle::PlaceAbsolute(value, {150, 784}, {250, 46});
  auto* valuePill = value->AddComponent<engine::Image>();
  valuePill->sprite = MatchArt::Pill();
  valuePill->type = engine::ImageType::Sliced;
  valuePill->raycastTarget = false;
  // Kept because UpdateHud rewrites the text each frame with the current value of the hand; the 1
  // is only a starting text.
  txtHandValue = MatchStyle::Label(value, "txtHandValue", "Mão vale 1", 24, {0, 0}, {230, 40});

  // The controls, bottom right, within reach of the thumb.
  PlaceButtonAt(ui.btnTrucar, {1775, 86}, {252, 108}, MatchColors::Orange(), 42, ui.txtTrucar);
  PlaceButtonAt(ui.btnCobrir, {1775, 200}, {252, 86}, MatchColors::Blue(), 32, ui.txtCobrir);
  PlaceButtonAt(ui.btnSinais, {1775, 298}, {252, 80}, MatchColors::Teal(), 30);
  PlaceButtonAt(ui.btnCorrer, {1505, 86}, {240, 96}, MatchColors::Red(), 36);

  btnMenu = NewButton(root, "btnMenu", "Sair");
  PlaceButtonAt(btnMenu, {1846, 1034}, {132, 66}, MatchColors::Slate(), 28);
  // The pointer is captured by value, as the local variable is gone when the tap comes. The
  // controller itself must outlive the button; the same holds for the other listeners here.
  btnMenu->AddListener([controls] { controls->OnButtonOpenConfigs(); });
  // With the other controls, under every panel.
  btnMenu->gameObject()->SetSiblingIndex(ui.panelSinais->GetSiblingIndex());

  trucoDebug = TrucoDebug::Build(root);
  trucoDebug->trucoController = tc;
  Object* debug = trucoDebug->gameObject();
  debug->SetSiblingIndex(2);
  MatchStyle::PlaceAbsolute(debug, {1770, 905}, {280, 172});
  // UpdateHud looks this object up by the name "Back" to show it only while the debug text is
  // active, so the name must match there. Index 0 puts it behind the text and buttons.
  Object* back = Object::Create("Back", debug);
  back->SetSiblingIndex(0);
  back->rectTransform().Stretch();
  auto* backImage = back->AddComponent<engine::Image>();
  backImage->sprite = MatchArt::Pill();
  backImage->type = engine::ImageType::Sliced;
  backImage->raycastTarget = false;
  MatchStyle::Place(trucoDebug->debugText->gameObject(), {6, 44}, {260, 80});
  MatchStyle::StyleText(trucoDebug->debugText, 16, MatchColors::Cream(), false);
  // These two come after StyleText so that they have the last word over whatever it sets.
  trucoDebug->debugText->bestFit = false;
  trucoDebug->debugText->alignment = engine::TextAnchor::UpperLeft;
  engine::Button* debugButtons[] = {trucoDebug->autoWin, trucoDebug->autoLose, trucoDebug->autoOnzeSelf,
                                    trucoDebug->autoOnzeOpponent, trucoDebug->win, trucoDebug->lose};
  // Two rows of three, and the place in the array decides both position and colour: entry 4 (win)
  // lands at x 0, y -62 in blue, entry 5 (lose) at x 88 in red. Inserting an entry shifts and
  // recolours those after it.
  for (int i = 0; i < 6; ++i)
    PlaceButton(debugButtons[i], {(i % 3 - 1) * 88.f, i < 3 ? -22.f : -62.f}, {84, 36},
                i % 2 == 0 ? MatchColors::Blue() : MatchColors::Red(), 16);
  TrucoDebug* d = trucoDebug;
  // The win and lose buttons act only when the context allows debug tools; without it they are
  // laid out but get no listener here. Anything added below this return would be skipped in an
  // ordinary match, so other HUD work belongs above it.
  if (!scene.context || !scene.context->debugTools) return;
  trucoDebug->win->AddListener([d] { d->OnButtonWinRodada(); });
  trucoDebug->lose->AddListener([d] { d->OnButtonLoseRodada(); });
}

// The index of panelSinais is read again for each blocker, since moving one sibling can shift it.
void MatchView::BuildPanels() {
  InterfaceController& ui = *scene.interfaceController;
  // The panels that only hold input back lie under every dialog, so the
  // answers and the special-hand choice stay pressable while they wait.
  for (Object* blocker : {ui.panelWaitingOnze, ui.panelWaitingTruco, ui.panelInvisible})
    blocker->SetSiblingIndex(ui.panelSinais->GetSiblingIndex());
  BuildTrucoPanels();
  BuildSpecialHandPanel();
  BuildSignalPanel();
  BuildEndPanels();
}

// Covers the three states of a call: the rivals' call to answer, the partner's wish to call, and
// the wait for someone else's answer. The title, line and waiting text are kept for UpdatePanels,
// which replaces the wording set here.
void MatchView::BuildTrucoPanels() {
  InterfaceController& ui = *scene.interfaceController;

  MatchStyle::DialogBox(ui.panelTrucar, {0, 0}, {880, 480});
  txtTrucoTitle = MatchStyle::Label(ui.panelTrucar, "txtTitle", "TRUCO!", 88, {0, 150}, {800, 110},
                                    MatchColors::Orange());
  txtTrucoLine = MatchStyle::Label(ui.panelTrucar, "txtLine", "O time rival pediu truco", 32, {0, 62},
                                   {800, 50});
  // Centres 275 apart with buttons 250 wide leave gaps of 25, and the outer edges at 400 stay
  // inside the box's half width of 440.
  PlaceButton(ui.btnAceitarTruco, {-275, -125}, {250, 108}, MatchColors::Green(), 36);
  PlaceButton(ui.btnCorrerTruco, {0, -125}, {250, 108}, MatchColors::Red(), 36);
  PlaceButton(ui.btnAumentarTento, {275, -125}, {250, 108}, MatchColors::Orange(), 32);
  // Both lookups may fail, and then the clock is simply left out. The timer fills its holder, so
  // only the holder is placed; offline the timer is hidden but the holder stays.
  if (Object* clock = ui.panelTrucar->Find("Panel")) {
    MatchStyle::Place(clock, {372, 172}, {76, 76});
    if (Object* timer = clock->Find("Timer")) {
      timer->rectTransform().Stretch();
      HideTimerOffline(timer);
    }
  }

  MatchStyle::DialogBox(ui.panelTrucarPco, {0, 0}, {780, 420});
  MatchStyle::Label(ui.panelTrucarPco, "txtTitle", "Vamos trucar?", 66, {0, 115}, {700, 90}, MatchColors::Orange());
  MatchStyle::Label(ui.panelTrucarPco, "txtLine", "Seu parceiro quer pedir truco.", 30, {0, 35}, {700, 50});
  PlaceButton(ui.btnAceitarTrucoPco, {-165, -115}, {280, 104}, MatchColors::Green(), 36);
  PlaceButton(ui.btnNegarTrucoPco, {165, -115}, {280, 104}, MatchColors::Red(), 36);

  txtWaitingTruco = WaitingBanner(ui.panelWaitingTruco, "Aguardando a resposta...");
}

void MatchView::BuildSpecialHandPanel() {
  InterfaceController& ui = *scene.interfaceController;
  MatchStyle::DialogBox(ui.panelOnze, {0, 0}, {1300, 820});
  ui.txtMaoDezOnze->gameObject()->SetSiblingIndex(1);
  MatchStyle::Place(ui.txtMaoDezOnze->gameObject(), {0, 338}, {1000, 80});
  MatchStyle::StyleText(ui.txtMaoDezOnze, 62, MatchColors::Gold());
  MatchStyle::Label(ui.panelOnze, "txtLine", "Vejam as cartas do time e decidam: jogar esta mão?", 30,
                    {0, 280}, {1100, 46});
  for (PanelMaoOnze* row : ui.maosDeOnze) {
    Object* o = row->gameObject();
    // Every row starts at the same spot. UpdatePanels spreads the active ones, because how many
    // are shown is not known yet.
    MatchStyle::Place(o, {-120, 0}, {760, 156});
    auto* stripe = o->GetOrAddComponent<engine::Image>();
    stripe->sprite = MatchArt::Pill();
    stripe->type = engine::ImageType::Sliced;
    stripe->raycastTarget = false;
    MatchStyle::Place(row->txtName->gameObject(), {-225, 0}, {270, 60});
    MatchStyle::StyleText(row->txtName, 32, MatchColors::Cream());
    for (int k = 0; k < 3; ++k) {
      // Centres at 40, 156 and 272: cards 104 wide with 12 between them, ending at 324, within the
      // row's half width of 380.
      MatchStyle::Place(row->imgCards[k]->gameObject(), {40 + k * 116.f, 0}, {104, 146});
      row->imgCards[k]->preserveAspect = true;
      row->imgCards[k]->raycastTarget = false;
    }
  }
  MatchStyle::Place(ui.panelOnzeVira, {450, 30}, {200, 280});
  MatchStyle::Label(ui.panelOnzeVira, "txtVira", "Vira", 32, {0, 116}, {180, 44}, MatchColors::Gold());
  MatchStyle::Place(ui.imgOnzeVira->gameObject(), {0, -20}, {150, 210});
  ui.imgOnzeVira->preserveAspect = true;
  ui.imgOnzeVira->raycastTarget = false;
  PlaceButton(ui.panelOnzeButton01, {-190, -325}, {320, 108}, MatchColors::Green(), 38);
  PlaceButton(ui.panelOnzeButton02, {190, -325}, {320, 108}, MatchColors::Red(), 38);
  if (Object* timer = ui.panelOnze->Find("Timer")) {
    MatchStyle::Place(timer, {575, 335}, {76, 76});
    HideTimerOffline(timer);
  }
  // UpdatePanels rewrites this line each frame, saying "dez" instead of "onze" when the mode is
  // MINEIRO.
  txtWaitingOnze = WaitingBanner(ui.panelWaitingOnze, "Aguardando a decisão da mão de onze...");
}

void MatchView::BuildSignalPanel() {
  InterfaceController& ui = *scene.interfaceController;
  ButtonsController* controls = scene.buttonsController;
  if (auto* dim = ui.panelSinais->GetComponent<engine::Image>()) dim->color = engine::Color{0, 0, 0, 0.35f};
  // A tap beside the signals closes the panel.
  ui.panelSinais->GetOrAddComponent<engine::Button>()->AddListener([controls] { controls->OnButtonOpenSinais(); });
  // Title and buttons hang on the full panel, not on the dialog box, so each adds this centre
  // itself. The box reaches 440 + 470 = 910, inside the screen's half width of 960.
  const Vec2 centre{440, -20};
  MatchStyle::DialogBox(ui.panelSinais, centre, {940, 360});
  MatchStyle::Label(ui.panelSinais, "txtTitle", "Sinais para o parceiro", 34, centre + Vec2{0, 136}, {800, 50},
                    MatchColors::Gold());
  static const char* kNames[] = {"Zap", "Copas", "Espadas", "Ouros"};
  // Stops at the shorter of the button list and the four names, so a fifth button would stay
  // unplaced and unnamed.
  for (size_t i = 0; i < ui.sinaisButtons.size() && i < 4; ++i) {
    engine::Button* b = ui.sinaisButtons[i];
    // Centred on four buttons: offsets of -327, -109, 109 and 327, with 18 between pictures 200
    // wide. With fewer buttons the row would sit to the left.
    MatchStyle::Place(b->gameObject(), centre + Vec2{(float(i) - 1.5f) * 218, 0}, {200, 170});
    auto* picture = b->gameObject()->GetOrAddComponent<engine::Image>();
    // Signal pictures count from 1 while the buttons count from 0.
    picture->sprite = MatchArt::Signal(int(i) + 1);
    // The picture ends 85 below its centre and the label starts at 92, so the name sits under the
    // picture, outside the button's own rectangle.
    MatchStyle::Label(b->gameObject(), "Text", kNames[i], 26, {0, -112}, {200, 40});
  }
}

void MatchView::BuildEndPanels() {
  InterfaceController& ui = *scene.interfaceController;
  ButtonsController* controls = scene.buttonsController;

  MatchStyle::DialogBox(ui.panelExitGame, {0, 0}, {800, 430});
  MatchStyle::Label(ui.panelExitGame, "txtTitle", "Sair da partida?", 58, {0, 115}, {720, 80}, MatchColors::Gold());
  MatchStyle::Label(ui.panelExitGame, "txtLine", "A partida em andamento será encerrada.", 30, {0, 35},
                    {720, 50});
  // Found by name, and left without style or listener if absent. When found, it must carry a
  // Button, as the component is used untested.
  if (Object* leave = ui.panelExitGame->Find("btnSair")) {
    auto* b = leave->GetComponent<engine::Button>();
    PlaceButton(b, {-170, -115}, {290, 104}, MatchColors::Red(), 36);
    b->AddListener([controls] { controls->OnButtonSair(1); });
  }
  if (Object* stay = ui.panelExitGame->Find("btnFicar")) {
    auto* b = stay->GetComponent<engine::Button>();
    PlaceButton(b, {170, -115}, {290, 104}, MatchColors::Green(), 36);
    // Both answers go to the same handler: 0 from the stay button, 1 from the two leave buttons.
    b->AddListener([controls] { controls->OnButtonSair(0); });
  }

  if (auto* dim = ui.panelEndGame->GetComponent<engine::Image>()) dim->color = engine::Color{0, 0, 0, 0.66f};
  MatchStyle::DialogBox(ui.panelEndGame, {0, 0}, {1040, 820});
  MatchStyle::Place(ui.imgAvatar->gameObject(), {0, 240}, {200, 200});
  ui.imgAvatar->raycastTarget = false;
  // A child of the portrait, so it moves with it; at 254 against 200 it stands out 27 on each
  // side.
  engine::Image* frame = MatchStyle::Picture(ui.imgAvatar->gameObject(), "frame", {0, 0}, {254, 254});
  frame->sprite = MatchArt::Frame(FrameKind::Special);
  // The winning and losing titles share one place, so only one of them may be active at a time.
  // UpdatePanels reads which by testing the losing one.
  MatchStyle::Place(ui.txtEndGameWin->gameObject(), {0, 70}, {900, 110});
  MatchStyle::StyleText(ui.txtEndGameWin, 84, MatchColors::Gold());
  MatchStyle::Place(ui.txtEndGameLose->gameObject(), {0, 70}, {900, 110});
  MatchStyle::StyleText(ui.txtEndGameLose, 84, engine::Color::Rgb8(230, 120, 110));
  // UpdatePanels finds this label by name and writes the games count into it, so a rename must be
  // made in both places.
  MatchStyle::Label(ui.panelEndGame, "txtGames", "", 32, {0, -10}, {800, 48});
  // Takes the same place as the reward panel below and starts hidden; UpdatePanels shows it only
  // when that panel is closed.
  MatchStyle::Label(ui.panelEndGame, "txtNoReward", "Vença a próxima para ganhar moedas!", 34, {0, -120},
                    {800, 60}, MatchColors::Cream(), false)
      ->gameObject()->SetActive(false);
  MatchStyle::Place(ui.panelEndGameReward, {0, -120}, {760, 160});
  MatchStyle::Place(ui.imageGoldReward->gameObject(), {-320, 38}, {66, 66});
  ui.imageGoldReward->sprite = MatchArt::Icon(IconKind::Coin);
  ui.imageGoldReward->preserveAspect = true;
  MatchStyle::Place(ui.imageXpReward->gameObject(), {-320, -42}, {66, 66});
  ui.imageXpReward->sprite = MatchArt::Icon(IconKind::Experience);
  ui.imageXpReward->preserveAspect = true;
  // Each text is paired with the height of its icon, 38 or -42. Its left edge, 50 - 310 = -260,
  // clears the icons, which end at -287, and the left alignment makes both lines start there.
  for (auto [text, y] : {std::pair{ui.txtGoldReward, 38.f}, std::pair{ui.txtExpReward, -42.f}}) {
    MatchStyle::Place(text->gameObject(), {50, y}, {620, 64});
    MatchStyle::StyleText(text, 36, MatchColors::Cream());
    text->alignment = engine::TextAnchor::MiddleLeft;
  }
  PlaceButton(ui.btnRevanche, {-210, -318}, {360, 108}, MatchColors::Green(), 38);
  if (Object* leave = ui.panelEndGame->Find("btnSairEndGame")) {
    auto* b = leave->GetComponent<engine::Button>();
    PlaceButton(b, {210, -318}, {360, 108}, MatchColors::Red(), 38);
    b->AddListener([controls] { controls->OnButtonSair(1); });
  }
}

// Runs every frame once the view is dressed, for hidden panels as well as open ones. Hidden
// changes are reported through UiTree::HiddenChanged, and only when something differs, so an idle
// frame reports nothing.
void MatchView::UpdatePanels() {
  TrucoController& tc = *scene.trucoController;
  InterfaceController& ui = *scene.interfaceController;
  const int modalidade = scene.trucoController->settings().modalidade;
  if (ui.panelTrucar->activeSelf()) {
    // The title and line name the call at trucoId, while the raise button names the next one,
    // trucoId + 1.
    const std::string call(TrucoTextValue(tc.state().trucoId, modalidade));
    txtTrucoTitle->text = engine::Utf8::ToUpper(call) + "!";
    txtTrucoLine->text = "O time rival pediu " + call + ".";
    if (Object* label = ui.btnAumentarTento->gameObject()->Find("Text"))
      label->GetComponent<engine::Text>()->text = "Pedir " + std::string(TrucoTextValue(tc.state().trucoId + 1, modalidade));
  }
  // A waiting line gives way to a notice, which shows in the same place.
  Object* notice = ui.messageInstantiated.get();
  // UpdateNotification has already hidden the notice if a dialog is open, so being present is not
  // enough: it must also be active to push a waiting line aside.
  const bool noticeShown = notice && notice->activeSelf();
  txtWaitingTruco->gameObject()->parent()->SetActive(!ui.panelTrucar->activeSelf() && !noticeShown);
  // ShownTeam 1 is the side UpdateHud paints blue, the colour of NÓS. When the call is ours the
  // line names the rivals as those who must answer; otherwise it stays general.
  txtWaitingTruco->text = tc.ShownTeam(tc.state().trucoTeam) == 1 ? "Aguardando a resposta do time rival..." : "Aguardando a resposta...";

  const bool mineiro = modalidade == MINEIRO;
  // Filled while hidden, as the hand is dealt, so the frame it opens finds
  // its title, names and cards drawn.
  if (!ui.panelOnze->activeSelf() && LocalTeamFacesSpecialHand()) {
    // Lists the sprite pointers of the turned card and every hand card. A missing card adds a null
    // instead of being skipped, so both lists keep the same positions and can be compared entry by
    // entry.
    auto pictures = [&] {
      std::vector<const engine::Sprite*> shown{ui.imgOnzeVira->sprite.get()};
      for (PanelMaoOnze* row : ui.maosDeOnze)
        for (engine::Image* card : row->imgCards) shown.push_back(card ? card->sprite.get() : nullptr);
      return shown;
    };
    // Taken before filling, which repeats each frame while the hand is pending. Only a changed
    // picture triggers the report; a change of title or name alone does not.
    const auto before = pictures();
    FillSpecialHandPanel();
    if (pictures() != before) engine::UiTree::HiddenChanged();
  }
  txtWaitingOnze->gameObject()->parent()->SetActive(!ui.panelOnze->activeSelf() && !noticeShown);
  txtWaitingOnze->text = std::string("Aguardando a decisão da mão de ") + (mineiro ? "dez..." : "onze...");
  if (ui.panelOnze->activeSelf() || LocalTeamFacesSpecialHand()) {
    // Holds only the active rows, for spacing. Naming below goes by the full list instead, because
    // the index gives the seat: row 0 is seat 1, row 1 is seat 3. A seat without a view leaves the
    // name as it was.
    std::vector<Object*> rows;
    for (PanelMaoOnze* row : ui.maosDeOnze)
      if (row->gameObject()->activeSelf()) rows.push_back(row->gameObject());
    // A member is named on the panel as at the seat (the player by nickname).
    for (size_t i = 0; i < ui.maosDeOnze.size(); ++i)
      if (SeatView* member = SeatView::Of(tc.Seat(int(i) * 2 + 1)); member && ui.maosDeOnze[i]->gameObject()->activeSelf())
        ui.maosDeOnze[i]->txtName->text = member->shownName();
    // Centres the rows around y 20, with 168 between centres and 12 between stripes: one row sits
    // at 20, two at 104 and -64, three at 188, 20 and -148. The size is cast before subtracting so
    // that no rows gives -1 and not a huge unsigned number.
    const float mid = (int(rows.size()) - 1) / 2.f;
    for (int i = 0; i < int(rows.size()); ++i) rows[i]->rectTransform().anchoredPosition = {-120, (mid - i) * 168 + 20};
  }

  // The end panel's portrait and games count are kept as they would show
  // while it is hidden, so they are drawn ahead of the frame it opens.
  if (!ui.imgAvatar->sprite) {
    // Runs only while the portrait has no sprite, so a picture already set is kept. Portraits
    // count from 1: avatar 0 takes portrait 1.
    ui.imgAvatar->sprite = MatchArt::Portrait(scene.trucoController->settings().localProfile.idAvatar + 1);
    engine::UiTree::HiddenChanged();
  }
  if (Object* games = ui.panelEndGame->Find("txtGames")) {
    const TrucoState& s = tc.state();
    // Only the first jogosCount entries are results, so the count stops there. Games not won by
    // the local team go to the rivals: 3 played and 2 won reads "Jogos: 2 x 1".
    const int mine = int(std::count(s.vencedoresJogos.begin(), s.vencedoresJogos.begin() + s.jogosCount, tc.LocalTeam()));
    std::string line = "Jogos: " + std::to_string(mine) + " x " + std::to_string(s.jogosCount - mine);
    auto* text = games->GetComponent<engine::Text>();
    // The text is replaced only when it differs; otherwise the hidden panel would be reported as
    // changed on every frame.
    if (text->text != line) {
      text->text = std::move(line);
      if (!ui.panelEndGame->activeSelf()) engine::UiTree::HiddenChanged();
    }
  }
  // The consolation line needs all three: rewards in use, a loss, and no reward panel open in its
  // place. It is judged each frame while the end panel is open, so it gives way if the reward
  // appears later.
  if (ui.panelEndGame->activeSelf())
    if (Object* none = ui.panelEndGame->Find("txtNoReward"))
      none->SetActive(showsRewards && ui.txtEndGameLose->gameObject()->activeSelf() && !ui.panelEndGameReward->activeSelf());
}

}  // namespace truco
