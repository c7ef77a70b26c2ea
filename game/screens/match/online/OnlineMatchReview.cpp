/*
 * Registers a scene that plays an online table without a server. The builder sets up the table's
 * options, builds and dresses the match screen, then creates the table on a link that sends
 * nothing and lets the driver wire both together. From then on Update only advances the table.
 */
#include "game/screens/match/online/OnlineMatchReview.h"

#include "game/match/MatchContext.h"
#include "game/match/TrucoController.h"
#include "game/online/OnlineTable.h"
#include "game/screens/match/MatchScene.h"
#include "game/screens/match/MatchView.h"
#include "game/screens/match/online/OnlineMatchDriver.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/core/Time.h"

namespace truco {

namespace {

// A table alone in its room: what it sends reaches nobody.
class NoRoom final : public OnlineTableLink {
 public:
  void Send(int, const OnlineCommand&, bool) override {}
};

}  // namespace

void OnlineMatchReview::Register(engine::SceneManager& scenes) {
  scenes.RegisterScene(kName, [](engine::Scene&) {
    OnlineTableOptions o;
    o.config.qntPlayers = 2;
    o.config.melhorDe = 3;
    o.config.modalidade = 1;
    // One bit per seat, counted from bit 1: seat 1 gives 1u << 1 = 2.
    o.config.humanSeats = 1u << 1;
    o.mySeat = 1;
    o.master = true;
    for (int s = 2; s <= o.config.Seats(); ++s) o.bot[size_t(s)] = true;
    o.autoplay = false;
    o.seed = 11;

    MatchSceneOptions options;
    // Repeats the three values of o.config, because the scene is built from these settings while
    // the table plays by its own config.
    options.settings = MatchSettings{.qntPlayers = 2, .melhorDe = 3, .modalidade = 1};
    MatchScene scene = MatchScene::Build(options);
    static const char* kNames[] = {"", "Laura Alves", "Heitor Souza", "Bia Lopes"};
    for (int seat = 1; seat <= o.config.Seats(); ++seat)
      scene.trucoController->context->seatProfiles.push_back(
          {.nickname = seat == 1 ? "Jogador" : kNames[seat - 1], .avatar = seat * 7, .level = 3, .bot = seat != 1});
    MatchView::Dress(scene);

    auto* review = engine::Object::Create(kName)->AddComponent<OnlineMatchReview>();
    // The link comes first because the table is constructed with a reference to it.
    review->link_ = std::make_unique<NoRoom>();
    review->table_ = std::make_unique<OnlineTable>(o, *review->link_);
    auto* driver = review->gameObject()->AddComponent<OnlineMatchDriver>();
    driver->Wire(*review->table_, scene, 11, nullptr);
  });
}

void OnlineMatchReview::Update() {
  // There is no road here to tick the table; without this call its clocks would stand still.
  if (table_) table_->Tick(engine::Time::time());
}

}  // namespace truco
