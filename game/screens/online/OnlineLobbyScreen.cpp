/*
 * Builds the whole object tree of the online lobby in code and connects it to an OnlineLobby
 * component, which receives the widgets it has to update and the calls from the buttons. Build is
 * the one place the tree is made: the real scene and the sample scenes both go through it and
 * differ in its flag and in what is done to the lobby afterwards. The canvas stays inactive until
 * the last pointer is stored, so the order inside Build matters. Table rows are not made there:
 * the lobby gets RoomButton as a function and makes them from room data.
 */
#include "game/screens/online/OnlineLobbyScreen.h"

#include "game/online/OnlineKeys.h"
#include "game/screens/FirstFrameOpener.h"
#include "game/screens/QMTools.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/menu/MenuEntryPoints.h"
#include "game/screens/menu/MenuWidgets.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/screens/online/ChatInline.h"
#include "game/screens/online/ConnectingPanel.h"
#include "game/screens/online/CreateTablePanel.h"
#include "game/screens/online/LobbyRoom.h"
#include "game/screens/online/OnlineEndPanel.h"
#include "game/screens/online/OnlineLobby.h"
#include "game/screens/online/OnlineWidgets.h"
#include "game/screens/online/WaitingRoomPanel.h"
#include "game/state/Prefs.h"
#include "game/util/FormatterUtils.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/core/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/VerticalLayoutGroup.h"

namespace truco {

using engine::Color;
using engine::Object;

namespace {

// Makes the label first and moves it afterwards, because UiBuilder::Label takes a box size but no
// position. The text is returned so that callers can still change its alignment, turn off
// translation or keep it for later updates.
engine::Text* PlaceLabel(Object* parent, const std::string& name, const std::string& text, int size, engine::Vec2 at,
                         engine::Vec2 box, Color color = UiColors::Cream(), bool bold = false) {
  engine::Text* t = UiBuilder::Label(parent, name, text, size, box, color, bold);
  t->gameObject()->rectTransform().anchoredPosition = at;
  return t;
}

// Builds the scrolling list as three nested objects: the dark frame with the scroll view, a
// viewport that clips, and the content that moves. The lobby is given the content as the parent
// for its row buttons, so rows added later land in the column layout. The frame is 1300 wide
// around x 230 and so starts at -420, just right of the filter panel, which ends at -690 + 260 =
// -430.
Object* RoomList(Object* canvas, OnlineLobby* lobby) {
  Object* scroll = Object::Create("Rooms", canvas);
  UiBuilder::Place(scroll, {0.5f, 0.5f}, {230, -10}, {1300, 700});
  scroll->AddComponent<engine::Image>()->color = Color{0, 0, 0, 0.3f};
  auto* view = scroll->AddComponent<engine::ScrollView>();
  Object* viewport = Object::Create("Viewport", scroll);
  viewport->rectTransform().Stretch();
  // The mask works on this image's shape, so the image has to be there, but its clear colour and
  // showMaskGraphic off keep it out of sight and leave the frame's shade visible.
  viewport->AddComponent<engine::Image>()->color = Color::Clear();
  viewport->AddComponent<engine::Mask>()->showMaskGraphic = false;
  Object* content = Object::Create("Content", viewport);
  auto& crt = content->rectTransform();
  // Anchors and pivot on the top edge make the content as wide as the viewport and let it grow
  // downwards, so the first row stays at the top as rows are added. With both x anchors stretched,
  // the 0 in sizeDelta means no extra width; 700 is the starting height, equal to the frame's.
  crt.anchorMin = {0, 1};
  crt.anchorMax = {1, 1};
  crt.pivot = {0.5f, 1};
  crt.sizeDelta = {0, 700};
  auto* column = content->AddComponent<engine::VerticalLayoutGroup>();
  column->spacing = 10;
  column->padding = {20, 20, 14, 14};
  column->fitHeight = true;
  view->content = content;
  view->viewport = viewport;
  view->horizontal = false;
  lobby->roomButtonParent = content;
  // The empty-list message hangs on the canvas and not in the content, so it takes no place in the
  // column and does not scroll. It shares the frame's centre, {230, -10}.
  engine::Text* none = PlaceLabel(canvas, "NoGames", "Nenhuma mesa aberta agora. Crie a sua!", 40, {230, -10}, {1100, 80});
  lobby->noGamesText = none->gameObject();
  return scroll;
}

// Fixed rooms in the form the room service's list has, so that the sample screens fill the list
// through the same OnRoomListUpdate call. The values vary on purpose between rows: seats for two,
// four and six, best of 1, 3 and 5, the three variants, and one full table (Toninho, 4 of 4),
// which shows the red seat count.
std::vector<rooms::RoomInfo> SampleRooms() {
  struct Sample {
    const char* creator;
    int avatar, current, max, bestOf, variant;
  };
  const Sample samples[] = {{"Zé Carlos", 4, 1, 2, 1, 1}, {"Mariana", 17, 3, 4, 3, 2}, {"Toninho", 33, 4, 4, 1, 3},
                            {"Bia Lopes", 51, 2, 6, 5, 1}, {"Rafa", 72, 1, 4, 1, 3}};
  std::vector<rooms::RoomInfo> rooms;
  int i = 0;
  for (const Sample& s : samples) {
    rooms::RoomInfo r;
    // The counter goes up before use, so the names run from sample-1 to sample-5 and stay
    // distinct; RoomButton also uses a room's name as its object name.
    r.name = "sample-" + std::to_string(++i);
    r.maxPlayers = s.max;
    r.playerCount = s.current;
    // The player count is written twice, as the room's own field and as a property, and both must
    // agree for a sample to be consistent.
    r.customProperties = {{online::kPlayer, std::string(s.creator)},  {online::kAvatar, s.avatar},
                          {online::kCurrentPlayers, s.current},        {online::kMelhorDe, s.bestOf},
                          {online::kModalidade, s.variant},            {online::kWorldCup, false}};
    rooms.push_back(std::move(r));
  }
  return rooms;
}

// Builds the lobby in sample mode and leaves the rest to a FirstFrameOpener, so filling the list
// and opening a panel are kept apart from building the tree. The callback holds its own copy of
// `open`, because this function's parameter is gone once it returns. The rooms go in before `open`
// runs, so a panel opens over a filled list; an empty `open` leaves the list alone on screen.
void BuildReview(std::function<void(OnlineLobby*)> open) {
  QMTools::Instance();
  OnlineLobby* lobby = OnlineLobbyScreen::Build(true);
  Object* o = Object::Create("ReviewOpener");
  o->AddComponent<FirstFrameOpener>()->open = [lobby, open] {
    lobby->OnRoomListUpdate(SampleRooms());
    if (open) open(lobby);
  };
}

}  // namespace

// Lays the row out in fixed columns measured from the button's centre, so a change to one box has
// to be checked against its neighbours. The 1240 width reaches from -620 to 620: the seat count at
// -115 with width 120 covers -175 to -55, and the best-of text at 70 with width 200 starts at -30.
// The button's own caption is empty, since the child labels carry the text.
Object* OnlineLobbyScreen::RoomButton(Object* parent, const LobbyRoom& room) {
  engine::Button* button = UiBuilder::MakeButton(parent, room.name, "", OnlineLobby::colorRoomNormal(), {1240, 124});
  Object* o = button->gameObject();
  auto* layout = o->AddComponent<engine::LayoutElement>();
  // Matches the button's height of 124, so the list's column layout gives the row the space its
  // children were placed for.
  layout->preferredHeight = 124;
  engine::Image* picture = UiBuilder::Picture(o, "Image", {100, 100});
  picture->sprite = OfflineGameController::PartnerPortrait(room.avatar);
  picture->gameObject()->rectTransform().anchoredPosition = {-555, 0};
  engine::Text* title = PlaceLabel(o, "Title", room.creator, 36, {-345, 0}, {330, 60}, UiColors::Cream(), true);
  title->alignment = engine::TextAnchor::MiddleLeft;
  title->translate = false;  // a name in every language
  PlaceLabel(o, "Players", std::to_string(room.current) + "/" + std::to_string(room.maxPlayers), 34, {-115, 0},
             {120, 60}, room.Full() ? UiColors::Red() : UiColors::Cream(), true);
  PlaceLabel(o, "MelhorDe", "Melhor de " + std::to_string(room.melhorDe), 30, {70, 0}, {200, 60});
  PlaceLabel(o, "Baralho", LobbyRoom::VariantName(room.modalidade), 30, {290, 0}, {230, 60});
  PlaceLabel(o, "Stake", FormatterUtils::ToStringNumber(room.Stake()) + " moedas", 30, {505, 0}, {190, 60},
             UiColors::Gold(), true);
  return o;
}

// Creates the canvas, the lobby component, the top bar, the filters, the list, the bottom buttons
// and then the panels. The button callbacks capture the raw lobby pointer; the buttons sit under
// the lobby's own canvas and go away with it.
OnlineLobby* OnlineLobbyScreen::Build(bool sample) {
  Object* canvas = UiBuilder::ScreenLayer("LobbyCanvas", 0);
  // Inactive while it is being filled, so the lobby does not start running with widget pointers
  // that are still unset. The sample flag also has to be in place before activation, as it decides
  // whether a session is opened.
  canvas->SetActive(false);
  auto* lobby = canvas->AddComponent<OnlineLobby>();
  lobby->sample = sample;
  lobby->makeRoomButton = RoomButton;

  Object* top = Object::Create("Top", canvas);
  UiBuilder::Place(top, {0.5f, 1}, {0, -80}, {1920, 160});
  engine::Button* back = UiBuilder::MakeButton(top, "Back", "Voltar", UiColors::Gray(), {240, 96},
                                               [lobby] { lobby->OnButtonTopMenu(); });
  back->gameObject()->rectTransform().anchoredPosition = {-800, 0};
  PlaceLabel(top, "Title", "Mesas online", 64, {0, 0}, {800, 100}, UiColors::Gold(), true);
  lobby->textNickname = PlaceLabel(top, "Nickname", Prefs::GetNickname(), 34, {560, 20}, {460, 50});
  lobby->textNickname->translate = false;
  lobby->textGold = PlaceLabel(top, "Gold", "", 34, {560, -26}, {460, 50}, UiColors::Gold(), true);

  Object* filters = UiBuilder::Panel(canvas, "Filters", {520, 700})->gameObject();
  filters->rectTransform().anchoredPosition = {-690, -10};
  const engine::Vec2 chip{150, 70};
  // Chip callbacks give an index from 0 to 2, while the lobby counts players per team and variants
  // from 1, hence i + 1. The chip for 2x2 has index 1 and so reports 2.
  lobby->playersButtons = OnlineWidgets::ChipRow(filters, "Players", "Jogadores", {0, 250}, 470, chip,
                                                 {"1x1", "2x2", "3x3"}, [lobby](int i) { lobby->OnButtonPlayers(i + 1); });
  lobby->modalidadeButtons = OnlineWidgets::ChipRow(filters, "Modalidade", "Modalidade", {0, 110}, 470, chip,
                                                    {"Paulista", "Limpo", "Mineiro"},
                                                    [lobby](int i) { lobby->OnButtonModalidade(i + 1); });
  lobby->rodadasButtons = OnlineWidgets::ChipRow(filters, "Rodadas", "Melhor de", {0, -30}, 470, chip, {"1", "3", "5"},
                                                 [lobby](int i) { lobby->OnButtonRodadas(2 * i + 1); });
  PlaceLabel(filters, "SearchCaption", "Buscar criador", 30, {0, -140}, {470, 40}, UiColors::Gold(), true)->alignment =
      engine::TextAnchor::MiddleLeft;
  lobby->inputSearch = MenuWidgets::TextField(filters, "Search", "Nome", {0, -205}, {470, 80}, 40);
  // The new text is not passed on; the lobby has the field itself in inputSearch, so that pointer
  // must be set before the listener can fire.
  lobby->inputSearch->AddValueChangedListener([lobby](const std::string&) { lobby->OnSearchChanged(); });

  RoomList(canvas, lobby);

  Object* bottom = Object::Create("Bottom", canvas);
  UiBuilder::Place(bottom, {0.5f, 0}, {0, 90}, {1920, 150});
  engine::Button* create = UiBuilder::MakeButton(bottom, "Create", "Criar mesa", UiColors::Blue(), {380, 110},
                                                 [lobby] { lobby->OnButtonCreate(); });
  create->gameObject()->rectTransform().anchoredPosition = {-450, 0};
  engine::Button* quick = UiBuilder::MakeButton(bottom, "Quick", "Jogo rápido", UiColors::Gold(), {380, 110},
                                                [lobby] { lobby->OnButtonFastGame(); });
  quick->gameObject()->rectTransform().anchoredPosition = {0, 0};
  // Stored in the lobby, unlike Create and Quick, so the lobby can still reach this button after
  // Build.
  lobby->joinButton = UiBuilder::MakeButton(bottom, "Join", "Entrar", UiColors::Green(), {380, 110},
                                            [lobby] { lobby->OnButtonJoin(); });
  lobby->joinButton->gameObject()->rectTransform().anchoredPosition = {450, 0};

  // The panels come after the list and the buttons because they lie over them on the same canvas.
  lobby->createPanel = CreateTablePanel::Build(canvas);
  lobby->waitingRoom = WaitingRoomPanel::Build(canvas);
  lobby->endPanel = OnlineEndPanel::Build(canvas);
  lobby->connecting = ConnectingPanel::Build(canvas);
  // Must stay last: from here on the lobby may use what was stored above. The waiting room set
  // itself inactive in its own Build, so activating the canvas does not bring it up.
  canvas->SetActive(true);
  return lobby;
}

// Ties the scene name to Build and points the menu at that name. OnlineSession loads the same name
// to come back from a match, so renaming the scene means changing it there too.
void OnlineLobbyScreen::Register(engine::SceneManager& scenes) {
  scenes.RegisterScene("OnlineLobby", [](engine::Scene&) {
    QMTools::Instance();
    Build(false);
  });
  // Through the loading screen, as every screen change goes.
  MenuEntryPoints::openOnline = [] { QMTools::LoadScene("OnlineLobby"); };
}

// These names have to match the ones given to RegisterReviewScreens, as nothing links the two
// lists; a new screen needs an entry in both.
std::vector<std::string> OnlineLobbyScreen::ReviewNames() {
  return {"OnlineRooms", "OnlineCreateTable", "OnlineConnecting", "OnlineWaitingRoom", "OnlineChat"};
}

void OnlineLobbyScreen::RegisterReviewScreens(engine::SceneManager& scenes) {
  scenes.RegisterScene("OnlineRooms", [](engine::Scene&) { BuildReview(nullptr); });
  scenes.RegisterScene("OnlineCreateTable", [](engine::Scene&) {
    BuildReview([](OnlineLobby* lobby) { lobby->createPanel->Open(false); });
  });
  scenes.RegisterScene("OnlineConnecting", [](engine::Scene&) {
    BuildReview([](OnlineLobby* lobby) { lobby->connecting->Show("Entrando Lobby...", nullptr); });
  });
  // Returns a scene builder for either form of the waiting room. The flag is captured by value at
  // both levels, because the outer call is long over when the scene is loaded.
  auto waiting = [](bool chat) {
    return [chat](engine::Scene&) {
      BuildReview([chat](OnlineLobby* lobby) {
        WaitingRoomPanel* w = lobby->waitingRoom;
        w->Show();
        // Three players at a table for four: places 0 and 2 fill the first column, Laura Alves is
        // at the top of the second, and the last slot shows "...". The texts are set by hand to
        // agree with this, since Refresh needs a manager and a running road.
        w->SetSeats({{Prefs::GetNickname(), Prefs::GetAvatar()}, {"Laura Alves", 12}, {"Heitor Souza", 40}}, 4);
        w->costText->text = "Aposta 100 Moedas";
        w->scoreText->text = "3/4 lugares";
        // Repeats by hand what Refresh shows during play: the started title, a score in place of
        // the seat count, no leave button and the chat.
        if (chat) {
          w->waitingPlayersText->text = "A partida começou!";
          w->scoreText->text = "Nós 4 x 7 Eles";
          w->leaveButton->gameObject()->SetActive(false);
          w->chat->gameObject()->SetActive(true);
          w->chat->chatList->SetActive(true);
        }
      });
    };
  };
  scenes.RegisterScene("OnlineWaitingRoom", waiting(false));
  scenes.RegisterScene("OnlineChat", waiting(true));
}

}  // namespace truco
