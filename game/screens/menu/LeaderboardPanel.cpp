/*
 * Builds the weekly ranking window and fills a fixed set of row views from a downloaded board.
 * DownloadLeaderboardData sets the static rankingCache, downloading and downloadFailed; Showing
 * polls them, waits for the board and its pictures, then has LoadLeaderboard write the entries
 * into the rows. The component sits on the layer and not on the background that Show and Hide
 * switch, so Update can fill the rows while the window is closed. The filled fields remember what
 * the rows were last filled from, which lets an opening skip work already done.
 */
#include "game/screens/menu/LeaderboardPanel.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "game/audio/SoundController.h"
#include "game/backend/BackendLeaderboard.h"
#include "game/backend/BackendManager.h"
#include "game/screens/LoadSpinManager.h"
#include "game/screens/MessageManager.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/menu/MenuMainController.h"
#include "game/screens/menu/MenuWidgets.h"
#include "game/screens/menu/UILeaderboardItem.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "game/util/WallClock.h"
#include "platform/engine/core/FrameTasks.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/tween/AnimUtils.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiTree.h"
#include "platform/engine/ui/VerticalLayoutGroup.h"

namespace truco {

using engine::Color;
using engine::Object;

namespace {

constexpr const char* kTag = "LeaderboardPanel";

engine::Button* PanelButton(Object* parent, const std::string& name, const std::string& label, Color color,
                            engine::Vec2 at) {
  engine::Button* b = UiBuilder::MakeButton(parent, name, label, color, {380, 96});
  b->gameObject()->rectTransform().anchoredPosition = at;
  return b;
}

}  // namespace

LeaderboardPanel* LeaderboardPanel::Build() {
  Object* layer = UiBuilder::Layer(kLayer, kSortingOrder);
  Object* back = UiBuilder::Backdrop(layer, "background");
  Object* p = UiBuilder::Panel(back, "Panel", {1500, 1000})->gameObject();
  engine::Text* heading = MenuWidgets::Caption(p, "Title", "Ranking essa semana!", 50, {0, 440}, {1200, 80},
                                               UiColors::Gold(), true);
  engine::Text* remain = MenuWidgets::Caption(p, "RemainTime", "", 32, {0, 380}, {1200, 50});

  // The first three places, above the scrolling rows.
  Object* podium = Object::Create("Podium", p);
  UiBuilder::Place(podium, {0.5f, 0.5f}, {0, 225}, {1300, 250});
  auto* podiumLayout = podium->AddComponent<engine::VerticalLayoutGroup>();
  podiumLayout->spacing = 8;
  for (int i = 1; i <= 3; ++i) UILeaderboardItem::Create(podium, "Top" + std::to_string(i));

  engine::ScrollView* view = nullptr;
  Object* content = UiBuilder::VerticalScroll(p, "Scroll", {0, -145}, {1340, 470}, &view);
  auto* column = content->AddComponent<engine::VerticalLayoutGroup>();
  column->spacing = 8;
  column->padding = {20, 20, 10, 10};
  column->fitHeight = true;

  engine::Button* week = PanelButton(p, "LastWeek", "Semana Passada", UiColors::Blue(), {-420, -445});
  engine::Button* me = PanelButton(p, "FindMe", "Me encontrar", UiColors::Green(), {0, -445});
  engine::Button* closeButton = PanelButton(p, "Close", "Fechar", UiColors::Gray(), {420, -445});

  auto* c = layer->AddComponent<LeaderboardPanel>();
  c->panel = back;
  c->title = heading;
  c->remainTimeText = remain;
  c->scrollRect = view;
  c->parentPlayers = content;
  c->lastWeek = week;
  c->findMe = me;
  c->close = closeButton;
  // The caption is optional: without a "Text" child the pointer is not set here, and
  // LoadLeaderboard checks it before use.
  if (Object* t = week->gameObject()->Find("Text")) c->lastWeekShowButtonText = t->GetComponent<engine::Text>();
  c->SetUp();
  back->SetActive(false);
  return c;
}

// Called from Build, Start and Show. The flag lets the first call through and turns the others
// away, since a second pass would add each listener and the back closer again. The buttons and
// parentPlayers must be set before the first call.
void LeaderboardPanel::SetUp() {
  if (setUp_) return;
  setUp_ = true;
  close->AddListener([this] { OnButtonClose(); });
  lastWeek->AddListener([this] { OnButtonLastCurrentWeek(); });
  findMe->AddListener([this] { OnButtonFindMe(); });
  std::vector<Object*> rows;
  for (Object* child : parentPlayers->children())
    if (child->GetComponent<UILeaderboardItem>()) rows.push_back(child);
  // Surplus rows are destroyed and missing ones made, up to kScrollingRows. Names go on after the
  // podium's three, so index 0 becomes "Row4".
  for (size_t i = kScrollingRows; i < rows.size(); ++i) Object::Destroy(rows[i]);
  for (size_t i = rows.size(); i < static_cast<size_t>(kScrollingRows); ++i)
    UILeaderboardItem::Create(parentPlayers, "Row" + std::to_string(i + 4));
  // Every row view of the screen in hierarchy order: the podium's, then the scrolling ones.
  listPlayers.clear();
  // A row's index here is its index on the board, so the podium has to stand before the scroll
  // view in the hierarchy: entries 0 to 2 go to Top1 to Top3, entry 3 to Row4. The argument true
  // takes in inactive rows too.
  for (UILeaderboardItem* row : gameObject()->GetComponentsInChildren<UILeaderboardItem>(true))
    if (row != outsidePlayerRank) listPlayers.push_back(row);
  if (MenuMainController* menu = MenuMainController::instance()) {
    // The menu may keep this function longer than the panel lives, so it holds a Ref and checks
    // it. False means there was nothing to close here; true means the window was open and has been
    // closed.
    engine::Ref<LeaderboardPanel> self(this);
    menu->backClosers.push_back([self] {
      if (!self || !self->IsShown()) return false;
      self->OnButtonClose();
      return true;
    });
  }
}

void LeaderboardPanel::Start() { SetUp(); }

// True when the rows already show this week's entries of this very board with the present rank and
// score. Both callers make sure rankingCache is set first, because two null boards would compare
// equal as well.
bool LeaderboardPanel::FilledWithCurrent() const {
  return filledFrom_ == rankingCache && !showingLastWeek && filledRank_ == Prefs::GetRank() &&
         filledScore_ == Prefs::GetScore();
}

// Refills the rows only while the window is hidden, so nothing changes under the player's eyes. A
// window closed on last week's board fails the check and is turned back to the current week here,
// ready for the next opening.
void LeaderboardPanel::Update() {
  if (!rankingCache || IsShown() || FilledWithCurrent()) return;
  UpdateRemainTime();
  showingLastWeek = false;
  LoadLeaderboard();
  // The renderer makes what a hidden panel holds only when told it changed.
  engine::UiTree::HiddenChanged(*panel);
}

bool LeaderboardPanel::IsShown() const { return panel && panel->activeSelf(); }

// The old board is dropped first, so until an answer arrives there is none to show. The outcome is
// read from the flags: a set rankingCache is success, downloadFailed is failure, and downloading
// means wait.
void LeaderboardPanel::DownloadLeaderboardData() {
  rankingCache = nullptr;
  downloadFailed = false;
  if (!BackendManager::IsLoggedIn()) {
    // No callback would ever come: say so at once.
    downloadFailed = true;
    return;
  }
  downloading = true;
  // The callbacks capture no panel and write static state only, so an answer may arrive after the
  // window has closed and still be kept.
  BackendLeaderboard::RetrieveLeaderboardData(
      DisplayCount,
      [](std::shared_ptr<RankingCache> cache) {
        downloading = false;
        rankingCache = std::move(cache);
      },
      [] {
        downloading = false;
        downloadFailed = true;
      });
}

void LeaderboardPanel::Show() {
  SetUp();
  panel->SetActive(true);
  // Ends an earlier Showing that is still waiting, so that opening twice leaves one task at work.
  StopAllTasks();
  StartTask(Showing());
}

engine::Task LeaderboardPanel::Showing() {
  // A download already under way is waited for and not started twice. After a failure both
  // conditions hold again, so the next opening tries anew.
  if (!rankingCache && !downloading) DownloadLeaderboardData();
  const bool spinner = !rankingCache || !rankingCache->AllAvatarsCached();
  if (spinner) LoadSpinManager::Show();
  // Looks every tenth of a second and stops at a board, a failure or kBoardSeconds. An answer that
  // comes later still lands in rankingCache for another opening.
  for (double waited = 0; !rankingCache && !downloadFailed && waited < kBoardSeconds; waited += 0.1)
    co_await engine::WaitForSeconds(0.1);
  if (!rankingCache) {
    if (spinner) LoadSpinManager::Hide();
    Logg::LogWarn(kTag, "no board to show");
    Hide();
    MessageManager::Show(BackendManager::IsLoggedIn() ? kNoBoard : kSignedOut);
    co_return;
  }
  Logg::LogInfo(kTag, std::string("rankingCache.AllAvatarsCached=") + (rankingCache->AllAvatarsCached() ? "True" : "False"));
  // Pictures are worth a wait but not required: after at most kAvatarSeconds + 1 waits of one
  // second the board is shown with whatever has arrived.
  for (int seconds = 0; !rankingCache->AllAvatarsCached() && seconds <= kAvatarSeconds; ++seconds)
    co_await engine::WaitForSeconds(1);
  if (spinner) LoadSpinManager::Hide();
  UpdateRemainTime();
  // Filled while hidden: the rows are ready and drawn as they are.
  if (FilledWithCurrent()) co_return;
  showingLastWeek = false;
  LoadLeaderboard();
}

void LeaderboardPanel::Hide() {
  StopAllTasks();
  if (panel) panel->SetActive(false);
}

void LeaderboardPanel::OnButtonClose() {
  SoundController::Play(GameSounds::clickNormal);
  Hide();
}

void LeaderboardPanel::OnButtonLastCurrentWeek() {
  SoundController::Play(GameSounds::clickNormal);
  showingLastWeek = !showingLastWeek;
  LoadLeaderboard();
}

// Sets the title and the button, which names the week it would switch to, then fills the rows from
// the matching list. The board, rank and score are noted even when there is no board; the rows are
// then filled from an empty list.
void LeaderboardPanel::LoadLeaderboard() {
  static const std::vector<std::shared_ptr<RankEntry>> none;
  if (showingLastWeek) {
    title->text = "Ranking semana passada!";
    if (lastWeekShowButtonText) lastWeekShowButtonText->text = "Semana Corrente";
  } else {
    if (lastWeekShowButtonText) lastWeekShowButtonText->text = "Semana Passada";
    title->text = "Ranking essa semana!";
  }
  filledFrom_ = rankingCache;
  filledRank_ = Prefs::GetRank();
  filledScore_ = Prefs::GetScore();
  if (!rankingCache) {
    ProcessLeaderboardEntries(none);
    return;
  }
  ProcessLeaderboardEntries(showingLastWeek ? rankingCache->lastEntries : rankingCache->currentEntries);
}

// Positions count from 0 and are shown from 1. With more entries than rows the rest is left out;
// with fewer, the remaining rows keep their place number and get an empty name, a zero score and
// the default picture.
void LeaderboardPanel::ProcessLeaderboardEntries(const std::vector<std::shared_ptr<RankEntry>>& entries) {
  SetupMyRankOutside();
  const size_t filled = std::min(entries.size(), listPlayers.size());
  for (size_t i = 0; i < filled; ++i) {
    const RankEntry& e = *entries[i];
    listPlayers[i]->UpdateUI(e.Position + 1, e.DisplayName, e.StatValue, e.BackendId, e.AvatarUrl);
  }
  for (size_t i = filled; i < listPlayers.size(); ++i) {
    listPlayers[i]->UpdateUI(static_cast<int>(i) + 1, "", 0, "", "");
    listPlayers[i]->ShowPicture(UILeaderboardItem::defaultAvatar);
  }
}

void LeaderboardPanel::SetupMyRankOutside() {
  const int r = Prefs::GetRank();
  const int s = Prefs::GetScore();
  // A rank counts from 0, so 0 to DisplayCount - 1 with a score above zero lies within the board,
  // and the extra row is not needed.
  if (r >= 0 && s > 0 && r < DisplayCount) {
    if (outsidePlayerRank) outsidePlayerRank->gameObject()->SetActive(false);
    return;
  }
  if (!outsidePlayerRank) {
    // Made the first time it is needed, then only shown or hidden. SetUp has collected listPlayers
    // by then, so board entries are not written into this row.
    outsidePlayerRank = UILeaderboardItem::Create(parentPlayers, "MyRank");
    outsidePlayerRank->GetComponent<engine::Image>()->color = Color::Rgb8(40, 80, 140, 235);
  }
  outsidePlayerRank->gameObject()->SetActive(true);
  // Unranked this week (no score yet) reads as the place after the board.
  const int place = r >= 0 ? r + 1 : DisplayCount + 1;
  const std::string nickname = Prefs::GetNickname();
  outsidePlayerRank->UpdateUI(place, nickname.empty() ? UILeaderboardItem::ContestantName(place) : nickname, s,
                              BackendManager::loginData.backendId, Prefs::GetAvatarUrl());
}

// Whole days, then whole hours of what remains, both cut and not rounded: 2 days, 5 hours and 40
// minutes read as 2 dias 5 horas. A reset already past is clamped to zero and reads as 0 dias 0
// horas.
std::string LeaderboardPanel::RemainTimeText(DateTime nextReset, DateTime now) {
  const auto left = std::max(nextReset - now, DateTime::duration::zero());
  const auto days = std::chrono::duration_cast<std::chrono::days>(left);
  const auto hours = std::chrono::duration_cast<std::chrono::hours>(left - days);
  return "Tempo Restante:" + std::to_string(days.count()) + " dias " + std::to_string(hours.count()) + " horas.";
}

void LeaderboardPanel::UpdateRemainTime() {
  // Without a board or a known reset time the text already there is left alone.
  if (!rankingCache || !remainTimeText || rankingCache->nextReset == DateTimeExtensions::Zero()) return;
  remainTimeText->text = RemainTimeText(rankingCache->nextReset, WallClock::Now());
}

void LeaderboardPanel::OnButtonFindMe() {
  SoundController::Play(GameSounds::clickNormal);
  engine::AnimUtils::Focus(findMe->gameObject(), 0.1f, 0.6f);
  const int r = Prefs::GetRank();
  const float rows = static_cast<float>(std::max<size_t>(1, listPlayers.size()));
  // Position 1 is the top of the list. Rank 0 gives 1, and rank 10 of 40 rows gives 0.75; a rank
  // beyond the rows would fall below 0 and is clamped to the bottom. The row count is at least 1,
  // so there is no division by zero.
  if (scrollRect) scrollRect->SetVerticalNormalizedPosition(std::clamp(1.f - static_cast<float>(r) / rows, 0.f, 1.f));
  // The highlight waits a tenth of a second, so it starts after the scroll position has been set.
  engine::ExecuteIn(this, 0.1f, [this] { FocusLocalPlayer(); });
}

// The extra row is looked at first, since it is active just when the player is not placed within
// the board. Otherwise the first row with the player's nickname is highlighted, and with no match
// nothing happens.
void LeaderboardPanel::FocusLocalPlayer() {
  if (outsidePlayerRank && outsidePlayerRank->gameObject()->activeSelf()) {
    engine::AnimUtils::Focus(outsidePlayerRank->gameObject(), 0.1f, 0.6f);
    return;
  }
  const std::string nickname = Prefs::GetNickname();
  for (UILeaderboardItem* row : listPlayers)
    if (row->myNickname == nickname) {
      engine::AnimUtils::Focus(row->gameObject(), 0.1f, 0.6f);
      return;
    }
}

}  // namespace truco
