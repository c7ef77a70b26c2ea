#pragma once
// The weekly board on its own layer over the menu: this week's or last
// week's top 20, the time left in the week, and the player's own row below
// the board when the player is not among the places shown (a score of 0 never
// counts as shown). The board downloaded after a sign-in is kept class-wide
// and filled into the rows while the panel is still hidden, so their texts
// and pictures are made ahead on cheap frames, not on the frame it opens;
// Show waits for it and for the rows' pictures, each with a limit, and a board
// that cannot be had is said in a message instead of a spinner that never
// ends. Main thread only.

#include <memory>
#include <vector>

#include "game/backend/RankingCache.h"
#include "game/util/DateTimeExtensions.h"
#include "platform/engine/core/Singleton.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Button;
class Object;
class ScrollView;
class Text;
}  // namespace engine

namespace truco {

class UILeaderboardItem;

class LeaderboardPanel : public engine::Singleton<LeaderboardPanel> {
 public:
  static constexpr const char* kLayer = "LeaderboardCanvas";
  static constexpr int kSortingOrder = 300;
  static constexpr int DisplayCount = 20;
  static constexpr int kScrollingRows = 17;
  // How long Show waits for a board that is still coming, and then for its pictures.
  static constexpr double kBoardSeconds = 15;
  static constexpr int kAvatarSeconds = 5;
  static constexpr const char* kNoBoard =
      "Não foi possível carregar o ranking. Verifique sua conexão e tente novamente.";
  static constexpr const char* kSignedOut = "Entre com uma conta para ver o ranking.";

  engine::Object* panel = nullptr;
  engine::Text* remainTimeText = nullptr;
  engine::Text* title = nullptr;
  engine::Text* lastWeekShowButtonText = nullptr;
  engine::ScrollView* scrollRect = nullptr;
  engine::Button* close = nullptr;
  engine::Button* lastWeek = nullptr;
  engine::Button* findMe = nullptr;
  engine::Object* parentPlayers = nullptr;
  std::vector<UILeaderboardItem*> listPlayers;
  bool showingLastWeek = false;
  UILeaderboardItem* outsidePlayerRank = nullptr;

  static inline std::shared_ptr<RankingCache> rankingCache;
  // The last download failed (cleared when a new one starts).
  static inline bool downloadFailed = false;
  static inline bool downloading = false;

  static LeaderboardPanel* Build();

  void Start() override;
  // Fills the hidden rows with a board that came since the last fill.
  void Update() override;

  void Show();
  void Hide();
  bool IsShown() const;
  void LoadLeaderboard();
  void ProcessLeaderboardEntries(const std::vector<std::shared_ptr<RankEntry>>& entries);
  void SetupMyRankOutside();
  void UpdateRemainTime();
  // "Tempo Restante:" d " dias " h " horas." for the time left until `nextReset`.
  static std::string RemainTimeText(DateTime nextReset, DateTime now);
  void FocusLocalPlayer();
  void OnButtonClose();
  void OnButtonLastCurrentWeek();
  void OnButtonFindMe();

  static void DownloadLeaderboardData();

 private:
  engine::Task Showing();
  void SetUp();
  bool setUp_ = false;
  // The board the rows show, and the player's own rank and score then.
  std::shared_ptr<RankingCache> filledFrom_;
  int filledRank_ = 0, filledScore_ = 0;
  bool FilledWithCurrent() const;
};

}  // namespace truco
