/*
 * Drives one economy or cup flow on a headless engine and prints what the server held before and
 * after it. Run builds the engine, services and screens, signs in, makes sure the panels exist and
 * the first inventory has answered, then hands the engine to a Flow. A Flow presses buttons by
 * path, steps the engine until a panel's own state shows the outcome, and reads the result from
 * there. When the game says no, the flow prints a "refused" or "not_ready" line and still returns
 * true; false, with the reason in `error`, means the flow could not be driven.
 */
#include "apps/truco/FlowMode.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "apps/truco/ClientScreens.h"
#include "apps/truco/ClientServices.h"
#include "apps/truco/ClientStartup.h"
#include "game/backend/BackendInventory.h"
#include "game/backend/BackendManager.h"
#include "game/cup/CupBracket.h"
#include "game/economy/PurchaseManager.h"
#include "game/screens/GameScreens.h"
#include "game/screens/cup/WorldCupController.h"
#include "game/screens/economy/AdsManager.h"
#include "game/screens/economy/Diaria.h"
#include "game/screens/economy/EconomyPanels.h"
#include "game/screens/economy/InappController.h"
#include "game/screens/economy/PacksController.h"
#include "game/screens/economy/PrizePopup.h"
#include "game/screens/economy/RechargeFreeCoin.h"
#include "game/screens/login/GuestPanel.h"
#include "game/screens/login/LoginManager.h"
#include "game/screens/login/LoginRun.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchView.h"
#include "game/state/Prefs.h"
#include "platform/ads/client/AdClipOverlay.h"
#include "platform/ads/client/StandInAds.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Text.h"

namespace truco {
namespace {

// The engine seconds in one step; the 180 tries in PressFound therefore last 3 seconds.
constexpr double kFrame = 1.0 / 60;

struct Holdings {
  // -1 stands for no answer. A reply without a coin entry gives 0, so Read can tell an empty purse
  // from a failed call.
  std::int64_t coins = -1;
  // Pairs of item id and count, joined by commas in the order of BackendInventory::Packs().
  std::string items;
};

// The flows and the helpers they share. The engine must outlive it, and sign-in and the panels
// must be done first, since the flows use the panels' instances without a null check.
class Flow {
 public:
  explicit Flow(engine::Engine& engine) : engine_(engine) {}

  // Steps the engine until `done` holds; the callers take false as a wait that ran out. The limit
  // counts engine seconds, not real ones.
  bool Step(const std::function<bool()>& done, double seconds = 120) {
    return LoginRun::StepUntil(engine_, done, seconds, kFrame);
  }

  // A person waits for what covers the button (a welcome panel fading out) to go.
  bool Press(const std::string& path) { return PressFound(path, [&] { return engine::FindByPath(path); }); }

  // Looks the target up again before each try, so an object replaced between frames is not used
  // stale. A target that is missing or hidden fails at once; one that is merely covered is tried
  // for 180 frames. `path` serves the error text alone, which lets callers pass a short name with
  // their own lookup.
  bool PressFound(const std::string& path, const std::function<engine::Object*()>& find) {
    engine::Object* took = nullptr;
    for (int frame = 0; frame < 180; ++frame) {
      engine::Object* target = find();
      if (!target || target->IsDestroyed() || !target->activeInHierarchy()) return Fail("not on screen: " + path);
      took = engine::EventSystem::instance()->ClickObject(target);
      // The click may land on a child, such as the button's label, so the walk goes up from
      // whatever took it. Meeting the target on the way means the press was its own; reaching the
      // root without it means something else took the touch.
      for (engine::Object* o = took; o; o = o->parent()) {
        if (o == target) {
          // One frame more, so that the press has taken effect before the caller looks at the
          // result.
          engine_.Step(kFrame);
          return true;
        }
      }
      engine_.Step(kFrame);
    }
    return Fail("the press on " + path + " was taken by " + (took ? took->name() : "nothing usable, under " + HitAt(find())));
  }

  // What lies over the target's centre, by its path, when a press went wrong.
  static std::string HitAt(engine::Object* target) {
    if (!target) return "nothing";
    // The centre is worked out from the rect's corners because the pivot need not be in the
    // middle: corners (0,0) and (100,40) give (50,20), which is then taken to world space.
    engine::RectTransform& r = target->rectTransform();
    engine::Object* hit =
        engine::EventSystem::instance()->Raycast(r.LocalToWorld().Apply((r.rectMin() + r.rectMax()) * 0.5f));
    std::string path;
    // Goes from the hit object up to the root, putting each parent in front: "Label", then
    // "Buy/Label", then "Panel/Buy/Label".
    for (engine::Object* o = hit; o; o = o->parent()) path = o->name() + (path.empty() ? "" : "/" + path);
    return path.empty() ? "nothing" : path;
  }

  // The balance and the packs as the server holds them.
  bool Read(Holdings& out) {
    bool done = false;
    BackendManager::Client()->GetInventory(
        [&](const cloud::InventoryResult& r) {
          auto coins = r.balances.find(PurchaseManager::Coins);
          out.coins = coins == r.balances.end() ? 0 : coins->second;
          out.items.clear();
          for (const auto& pack : BackendInventory::Packs()) {
            if (!out.items.empty()) out.items += ",";
            out.items += std::string(pack.itemId) + ":" + std::to_string(BackendInventory::CountItems(r.items, pack.itemId));
          }
          done = true;
        },
        [&](const cloud::ServiceError& e) {
          // `out` is left as it was, so a fresh Holdings keeps its -1 and Read returns false.
          // `done` is set here too, or the wait would run its full time after an error.
          error = e.Report();
          done = true;
        });
    return Step([&] { return done; }) && out.coins >= 0;
  }

  // Returns false so that a caller can record the reason and leave in one statement.
  bool Fail(const std::string& why) {
    error = why;
    return false;
  }

  // Collects the daily reward from its panel, which must already be on screen as nothing here
  // opens it. A reward that is not ready counts as a flow that ran.
  bool Daily() {
    Diaria* d = Diaria::instance;
    d->Check();
    if (!Step([&] { return d->loaded; })) return Fail("the daily reward did not answer");
    if (!d->ready) {
      std::cout << "daily not_ready" << std::endl;
      return true;
    }
    if (!Press("MenuCanvas/Daily/Panel/Collect")) return false;
    // `claiming` has to be true by the end of the press, or this wait would be over before the
    // claim had begun.
    if (!Step([&] { return !d->claiming; })) return Fail("the daily claim did not answer");
    if (!d->lastError.empty()) std::cout << "daily refused error=" << d->lastError << std::endl;
    return true;
  }

  // `remainTime` has three readings here: below 0 no answer yet, 0 ready to collect, above 0 the
  // time still to wait.
  bool FreeCoins() {
    RechargeFreeCoin* f = RechargeFreeCoin::instance;
    EconomyPanels::OpenFreeCoins();
    if (!Step([&] { return f->remainTime >= 0; })) return Fail("the free coins did not answer");
    engine_.Step(kFrame);
    if (f->remainTime > 0) {
      std::cout << "freecoins not_ready timer=" << RechargeFreeCoin::TimerText(f->remainTime) << std::endl;
      return true;
    }
    if (!Press("MenuCanvas/FreeCoins/Panel/Collect")) return false;
    if (!Step([&] { return !f->claiming; })) return Fail("the free-coin claim did not answer");
    if (!f->lastError.empty()) std::cout << "freecoins refused error=" << f->lastError << std::endl;
    return true;
  }

  // Watches one advert from the shop. No advert may be loading or paying when it starts, because
  // the same `busy` flag later tells when the reward has been settled.
  bool Video() {
    if (!Step([] { return !AdsManager::busy; })) return Fail("the ads service did not answer");
    if (!AdsManager::IsLoaded()) return Fail("no advert could be loaded");
    // Real time, unlike the engine's clock, which can run through the clip's frames much faster.
    const auto shown = std::chrono::steady_clock::now();
    EconomyPanels::OpenShop();
    engine_.Step(kFrame);
    if (!Press("MenuCanvas/Shop/Panel/Video") || !Press("MenuCanvas/ConfirmVideo/Panel/Confirm")) return false;
    ads::AdClipOverlay* clip = ads::AdClipOverlay::Current();
    if (!clip) return Fail("the advert did not show");
    if (!Step([&] { return clip->Ended(); }, 60)) return Fail("the advert did not end");
    // The service counts the clip on its own clock: a headless run must not outrun it.
    const auto clipEnd = shown + std::chrono::milliseconds(
                                     static_cast<long long>(AdsManager::Ads()->ClipSeconds() * 1000));
    // With a 15-second clip and 2 real seconds gone since `shown`, this sleeps the other 13. A
    // moment already past does not sleep at all.
    std::this_thread::sleep_until(clipEnd);
    if (!Press(std::string(ads::AdClipOverlay::kName) + "/Clip/Close")) return false;
    if (!Step([] { return !AdsManager::busy; })) return Fail("the video reward did not answer");
    if (AdsManager::lastResult != "paid") std::cout << "video refused error=" << AdsManager::lastResult << std::endl;
    return true;
  }

  // Buys one item through the shop and its confirmation panel. An item outside kProducts is
  // refused before any panel opens, as it would have no button to press.
  bool Buy(const std::string& item) {
    bool sold = false;
    for (const char* id : InappController::kProducts) sold = sold || item == id;
    if (!sold) {
      std::cout << "buy refused error=" << item << " is not sold in the shop" << std::endl;
      return true;
    }
    EconomyPanels::OpenShop();
    engine_.Step(kFrame);
    if (!Press("MenuCanvas/Shop/Panel/Buy_" + item)) return false;
    // A failed press here is reported as a refusal. A price of 0 or less is given as the cause;
    // otherwise the text left by PressFound is printed.
    if (!Press("MenuCanvas/Shop/BuyItem/Panel/Buy")) {
      std::cout << "buy refused error=" << (InappController::instance->price <= 0 ? "not for sale" : error) << std::endl;
      return true;
    }
    InappController* shop = InappController::instance;
    // The purchase may be over while other calls are still running, so both must be finished
    // before the result is read.
    if (!Step([&] { return !shop->purchasing && !BackendManager::Client()->CallsInFlight(); })) {
      return Fail("the purchase did not answer");
    }
    // An empty result is told as too few coins; other text is printed as it stands.
    if (shop->lastResult != "ok") {
      std::cout << "buy refused error=" << (shop->lastResult.empty() ? "not enough coins" : shop->lastResult)
                << std::endl;
    }
    return true;
  }

  // Takes a pack by number, item id or pack name. Kinds count from 1 and the list from 0, so "3"
  // is entry 2; Packs() must hold at least five entries.
  bool Open(const std::string& kindText) {
    int kind = 0;
    for (int k = 1; k <= 5; ++k) {
      const auto& pack = BackendInventory::Packs()[static_cast<size_t>(k - 1)];
      if (kindText == std::to_string(k) || kindText == pack.itemId || kindText == pack.packName) kind = k;
    }
    if (kind == 0) return Fail("unknown pack kind " + kindText);
    PacksController* packs = PacksController::instance;
    EconomyPanels::OpenPacks();
    engine_.Step(kFrame);
    if (!Press("MenuCanvas/Packs/Panel/Tab" + std::to_string(kind))) return false;
    // A tab that did not become the shown one was turned down, and the panel's own text gives the
    // reason.
    if (packs->shownKind != kind) {
      std::cout << "open refused error=" << packs->txtPacksText() << std::endl;
      return true;
    }
    if (!Press("MenuCanvas/Packs/Panel/Pack/Open")) return false;
    if (!Step([&] { return !packs->opening && !BackendManager::Client()->CallsInFlight(); })) {
      return Fail("the pack opening did not answer");
    }
    if (!packs->opened) {
      std::cout << "open refused error=" << packs->lastError << std::endl;
      return true;
    }
    // The cards take touches once they are out; each turns before the next is tapped.
    if (!Step([&] { return packs->cardsReady; }, 10)) return Fail("the pack's cards did not come out");
    // The paths count the cards from 1 and `cardOpened` from 0: Card1 goes with entry 0.
    for (int c = 0; c < 2; ++c) {
      if (!Press("MenuCanvas/Packs/Panel/Pack/Card" + std::to_string(c + 1))) return false;
      if (!Step([&] { return packs->cardOpened[static_cast<size_t>(c)]; }, 10)) return Fail("a card did not turn");
    }
    // Both draws must be there: at() throws on a shorter list.
    std::cout << "opened partners=" << packs->drawn.at(0) << "," << packs->drawn.at(1) << std::endl;
    return true;
  }

  // A whole cup through the cup panel: each match played on the match screen
  // by the automatic player, the menu's cup button pressed again after it,
  // and at the end the prize taken (a won cup) or a new cup started (a lost one).
  bool Cup(GameScreens& screens) {
    // Set before a match opens, on the options object the registered screens share.
    screens.matchOptions.autoPlayer = true;
    if (!OpenCup()) return false;
    // Round 0 is a cup not yet begun. A stored cup in rounds 1 to 4 skips the start and goes on
    // from its round.
    if (Prefs::GetRound() == 0) {
      if (!Press("MenuCanvas/Cup/Start/StartCup") || !Press("MenuCanvas/Cup/Settings/Confirm")) return false;
      if (!Step([] { return !BackendManager::Client()->CallsInFlight(); })) return Fail("the cup's start did not answer");
    }
    while (Prefs::GetRound() >= 1 && Prefs::GetRound() <= 4) {
      // Kept from before the match, because playing it can move the stored round on, and the line
      // printed below must name the round just played.
      const int round = Prefs::GetRound();
      if (!Press("MenuCanvas/Cup/League/StartGame")) return false;
      bool won = false;
      if (!PlayMatch(won)) return false;
      if (!OpenCup()) return false;
      std::cout << "cup round=" << round << " result=" << (won ? "win" : "lose") << std::endl;
    }
    // Fetched after the last match, since the menu was left and came back in between and an
    // earlier pointer could belong to the old panel.
    WorldCupController* cup = WorldCupController::instance;
    if (CupBracket::PlayerWon()) {
      if (!Press("MenuCanvas/Cup/League/Reward") || !Press("MenuCanvas/Cup/Reward/Get")) return false;
      if (!Step([&] { return !cup->rewardPending; })) return Fail("the cup's prize did not answer");
      if (!cup->lastError.empty()) std::cout << "cup refused error=" << cup->lastError << std::endl;
      std::cout << "cup won" << std::endl;
    } else {
      // Read before Reset is pressed, as that starts a new cup and the old bracket's winner would
      // be lost.
      const int winner = CupBracket::Slots(CupBracket::kOver)[0];
      if (!Press("MenuCanvas/Cup/League/Reset")) return false;
      std::cout << "cup lost winner=" << winner << std::endl;
    }
    return true;
  }

  // The reason for the latest failure, from Fail or from the service's report in Read; Run prints
  // it.
  std::string error;

 private:
  bool OnScreen(const char* name) {
    auto* s = engine_.scenes().GetActiveScene();
    return s && s->name() == name;
  }

  // The cup panel, once the menu and its panels are up.
  bool OpenCup() {
    // The scene's name alone is not enough: the cup controller and the menu's buttons must exist
    // too before they are used.
    if (!Step([&] { return OnScreen("GameMenu") && WorldCupController::instance &&
                               engine::FindByPath("MenuCanvas/BottomMain/Buttons/Button1"); }, 60)) {
      return Fail("the menu did not come back");
    }
    engine_.Step(kFrame);
    // Back from a match the menu signs in again under its login layer, which takes every touch until it fades.
    if (!Step([] { return !LoginManager::IsShowing(); }, 60)) return Fail("the sign-in layer stayed over the menu");
    // A panel already open needs no further step, and the welcome below is left alone.
    if (WorldCupController::instance->gameObject()->activeSelf()) return true;
    // A new guest's welcome covers the menu until it is read and gone.
    if (GuestPanel* guest = GuestPanel::Instance(); guest && guest->welcome && guest->welcome->activeInHierarchy()) {
      if (guest->continueWelcome) guest->continueWelcome->Press();
      if (!Step([&] { return !guest->welcome->activeInHierarchy(); }, 10)) return Fail("the welcome did not close");
    }
    // The menu's cup button does this; the daily reward's panel may stand over it.
    WorldCupController::instance->Open();
    engine_.Step(kFrame);
    return true;
  }

  // Plays out one match and leaves its screen; `won` is set from the end panel and means nothing
  // when this returns false.
  bool PlayMatch(bool& won) {
    if (!Step([&] { return OnScreen("GameScene") && engine::FindObjectOfType<MatchView>(true); }, 60)) {
      return Fail("the match screen did not open");
    }
    MatchView* view = engine::FindObjectOfType<MatchView>(true);
    InterfaceController* ui = view->scene.interfaceController;
    // Turns empty when the view is destroyed, which tells the waits below that `ui` must no longer
    // be touched.
    engine::Ref<MatchView> ref(view);
    auto shown = [](const engine::Object* o) { return o && !o->IsDestroyed() && o->activeInHierarchy(); };
    // Allows 21600 engine seconds, or 1,296,000 frames, for a long match. `!ref` is tested first
    // so that a closed screen ends the wait without reading `ui`, and the second test turns that
    // case into a failure.
    if (!Step([&] { return !ref || shown(ui->panelEndGame); }, 6 * 3600) || !ref) return Fail("the cup match did not end");
    engine_.StepFor(1.0, kFrame);  // the end panel settles, as a person reads it
    // Must be read before leaving, while the end panel still exists.
    won = shown(ui->txtEndGameWin->gameObject());
    // A win's coins popup stands over the end panel until it is closed.
    if (PrizePopup* popup = PrizePopup::instance; popup && popup->Showing()) {
      if (!PressFound("Continue", [popup] { return popup->popup->Find("Panel/Continue"); })) return false;
      if (!Step([popup] { return !popup->Showing(); }, 10)) return Fail("the coins popup did not close");
    }
    auto leave = [&] {
      // With the view gone the lookup gives null, which PressFound reports as not on screen.
      return PressFound("btnSairEndGame", [&] { return ref ? ui->panelEndGame->Find("btnSairEndGame") : nullptr; });
    };
    if (!leave()) return false;
    // The rate-us question may come on leaving: not now, and leave again.
    engine_.StepFor(0.5, kFrame);
    if (engine::Object* no = engine::FindByPath("RateUsPanel/background/Panel/No"); no && no->activeInHierarchy()) {
      if (!Press("RateUsPanel/background/Panel/No")) return false;
      engine_.StepFor(0.5, kFrame);
      // Answering the question may itself have closed the match, so the exit is pressed again only
      // while the view is alive.
      if (ref && !leave()) return false;
    }
    return true;
  }


  engine::Engine& engine_;
};

}  // namespace

// rfind at position 0 tests for a prefix, and the size test refuses a bare "buy:" or "open:". The
// item or kind itself is checked later, by Buy and Open.
std::string FlowMode::Validate(const std::string& flow) {
  if (flow == "daily" || flow == "freecoins" || flow == "video" || flow == "cup") return {};
  if (flow.rfind("buy:", 0) == 0 && flow.size() > 4) return {};
  if (flow.rfind("open:", 0) == 0 && flow.size() > 5) return {};
  return "--flow wants daily, freecoins, video, buy:ITEM, open:KIND or cup";
}

// The locals' order matters: they go in reverse, so the services disconnect while the engine still
// runs, and the log and sound close after it.
int FlowMode::Run(FlowModeOptions options) {
  ClientStartup startup({.logPath = options.login.logPath, .headless = true});
  engine::EngineOptions engineOptions;
  engineOptions.seed = options.login.seed;
  engine::Engine engine(std::move(engineOptions));
  ClientServices services(engine);
  auto screens = ClientScreens::RegisterAll(engine.scenes());
  screens->login.askInWindow = false;  // headless: no one to show the provider's question
  // The flows need an account, so no login choice becomes a guest.
  if (options.login.mode == LoginMode::None) options.login.mode = LoginMode::Guest;
  if (!LoginCommand::SignIn(engine, options.login)) return 1;
  engine::Object* canvas = engine::FindByPath("MenuCanvas");
  Flow flow(engine);
  // Prints the failure as the last line and gives the exit code. A failed sign-in does not come
  // here, as SignIn has printed its own line.
  auto failed = [&](const std::string& why) {
    std::cout << "flow_failed error=" << why << std::endl;
    return 1;
  };
  if (!canvas) return failed("the menu is not on screen");
  // A new guest is welcomed first; the player reads it and goes on.
  if (GuestPanel* guest = GuestPanel::Instance(); guest && guest->welcome && guest->welcome->activeInHierarchy() &&
                                                  guest->continueWelcome) {
    guest->continueWelcome->Press();
    engine.Step(kFrame);
  }
  // The shop's controller stands for the whole set of panels: they are built here when the menu
  // has not done so.
  if (!InappController::instance) EconomyPanels::Build(canvas);
  AdsManager::LoadRewardedAd();  // the advert for this account, now that it is signed in
  BackendInventory::RetrieveInventory();
  if (!flow.Step([] { return !BackendManager::Client()->CallsInFlight() && !AdsManager::busy; })) {
    return failed("the services did not answer");
  }
  Holdings before, after;
  if (!flow.Read(before)) return failed("cannot read the balance: " + flow.error);

  const std::string& f = options.flow;
  bool ok = false;
  if (f == "daily") ok = flow.Daily();
  else if (f == "freecoins") ok = flow.FreeCoins();
  else if (f == "video") ok = flow.Video();
  else if (f.rfind("buy:", 0) == 0) ok = flow.Buy(f.substr(4));
  else if (f.rfind("open:", 0) == 0) ok = flow.Open(f.substr(5));
  else ok = flow.Cup(*screens);
  if (!ok) return failed(flow.error);
  // The outcome is not checked: if calls are still running after the wait, the balance is read all
  // the same.
  flow.Step([] { return !BackendManager::Client()->CallsInFlight(); });
  if (!flow.Read(after)) return failed("cannot read the balance: " + flow.error);
  engine::KeyValueStore::Default().Save();
  std::cout << "coins_before=" << before.coins << " coins_after=" << after.coins << " items=" << after.items
            << std::endl;
  return 0;
}

}  // namespace truco
