/*
 * Exchanges the weekly score with the backend's board: posts the player's score, reads back the
 * player's own row for this week and the last, and fetches the top rows of both weeks for display.
 * Own results go into Prefs, while the top rows are handed to the caller in a RankingCache. In
 * both readings last week's request waits for this week's answer, because the week number it
 * needs, the current version minus one, comes with that answer.
 */
#include "game/backend/BackendLeaderboard.h"

#include <chrono>

#include "game/backend/BackendManager.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "game/util/WallClock.h"
#include "platform/cloud/client/BackendClient.h"

namespace truco {
namespace {

// Copies the rows in the order received. The entries are shared pointers, so a screen may keep one
// after the list it came from is gone.
std::vector<std::shared_ptr<RankEntry>> ToEntries(const cloud::BoardResult& board) {
  std::vector<std::shared_ptr<RankEntry>> out;
  for (const cloud::BoardRow& row : board.entries) {
    auto entry = std::make_shared<RankEntry>();
    entry->DisplayName = row.displayName;
    entry->BackendId = row.playerId;
    entry->Position = static_cast<int>(row.position);
    entry->AvatarUrl = row.avatarUrl;
    entry->StatValue = static_cast<int>(row.value);
    out.push_back(std::move(entry));
  }
  return out;
}

// Expects the caller to have checked the sign-in, as it uses the client at once. The success line
// shows the score sent, not the one written.
void PostScore(int score, const std::string& successLine) {
  BackendManager::Client()->UpdateStatisticValue(
      BackendLeaderboard::LEADERBOARD_ID, score,
      [successLine, score](std::int64_t written) {
        Logg::LogInfo(BackendLeaderboard::Tag, successLine + std::to_string(score));
        // The server bounds the week's score by what wins can give; the
        // device keeps what the board holds.
        if (written != score) {
          Logg::LogWarn(BackendLeaderboard::Tag, "Score bounded by the server=" + std::to_string(written));
          Prefs::SetScore(static_cast<int>(written));
        }
      },
      [](const cloud::ServiceError& e) { Logg::LogError(BackendLeaderboard::Tag, e.Report()); });
}

}  // namespace

// Posts the score it is given and does not store it in Prefs first, unlike UploadMyScore, which
// posts what Prefs already holds.
void BackendLeaderboard::UploadLeaderboardScore(int score) {
  if (!BackendManager::IsLoggedIn()) {
    Logg::LogWarn(Tag, "UploadLeaderboardScore failed client not logged in");
    return;
  }
  PostScore(score, "Score Posted=");
}

void BackendLeaderboard::UploadMyScore() {
  if (!BackendManager::IsLoggedIn()) {
    Logg::LogWarn(Tag, "UploadLeaderboardScore failed client not logged in");
    return;
  }
  PostScore(Prefs::GetScore(), "UploadScore succeed=");
}

// Refreshes this week's score and rank in Prefs, then goes on to last week's. If this request
// fails, all four stored values stay as they were and last week is not asked for.
void BackendLeaderboard::RetrieveMyScore() {
  if (!BackendManager::IsLoggedIn()) {
    Logg::LogWarn(Tag, "RetrieveMyLeaderboardData not logged in");
    return;
  }
  // Asks for a single row around the player, so the front entry is taken as the player's own. No
  // version is given; the answer tells which one it is.
  BackendManager::Client()->GetLeaderboardAroundPlayer(
      LEADERBOARD_ID, 1, std::nullopt,
      [](const cloud::BoardResult& board) {
        if (board.entries.empty()) {
          // No entry this week: a new week starts from zero, never from the
          // score the device kept from last week.
          Prefs::SetScore(0);
          // A rank of -1 marks a player who is not on the board.
          Prefs::SetRank(-1);
          Logg::LogInfo(Tag, "RetrieveMyLeaderboardData no entry this week score=0");
          // Last week is read in this case too, since a player without a score this week may have
          // had one before. An answer with version 12 leads to a request for 11.
          RetrieveMyScoreLastWeek(static_cast<int>(board.version) - 1);
          return;
        }
        const cloud::BoardRow& me = board.entries.front();
        Prefs::SetScore(static_cast<int>(me.value));
        Prefs::SetRank(static_cast<int>(me.position));
        Logg::LogInfo(Tag, "RetrieveMyLeaderboardData score=" + std::to_string(me.value) +
                               " rank=" + std::to_string(me.position));
        RetrieveMyScoreLastWeek(static_cast<int>(board.version) - 1);
      },
      [](const cloud::ServiceError&) {
        Logg::LogError(Tag, "GetMyLeaderboardData.GetLeaderboardAroundPlayer failed to retrieve player descpoints");
      });
}

// The version is the number of the past board to read. The sign-in is checked again because this
// usually runs from an earlier request's answer, by which time the player may have signed out.
void BackendLeaderboard::RetrieveMyScoreLastWeek(int version) {
  if (!BackendManager::IsLoggedIn()) {
    Logg::LogWarn(Tag, "RetrieveMyLeaderboardData not logged in");
    return;
  }
  BackendManager::Client()->GetLeaderboardAroundPlayer(
      LEADERBOARD_ID, 1, version,
      [](const cloud::BoardResult& board) {
        if (board.entries.empty()) {
          // Not on last week's board: nothing of an older week stays.
          Prefs::SetScoreLastWeek(0);
          Prefs::SetRankLastWeek(-1);
          return;
        }
        const cloud::BoardRow& me = board.entries.front();
        Prefs::SetScoreLastWeek(static_cast<int>(me.value));
        Prefs::SetRankLastWeek(static_cast<int>(me.position));
        Logg::LogInfo(Tag, "RetrieveMyScoreLastWeek score=" + std::to_string(me.value) +
                               " rank=" + std::to_string(me.position));
      },
      [](const cloud::ServiceError&) {
        Logg::LogError(Tag, "RetrieveMyScoreLastWeek.GetLeaderboardAroundPlayer failed to retrieve player descpoints");
      });
}

// Builds the ranking from two requests, one inside the other's answer. The caller gets the cache
// only when both weeks are in it, and onfail runs if either request fails, so a half-filled cache
// is never handed out. When signed out at the call, neither callback runs.
void BackendLeaderboard::RetrieveLeaderboardData(int count,
                                                 std::function<void(std::shared_ptr<RankingCache>)> onsucceed,
                                                 std::function<void()> onfail) {
  if (!BackendManager::IsLoggedIn()) return;
  BackendManager::Client()->GetLeaderboard(
      LEADERBOARD_ID, 0, count, std::nullopt,
      [count, onsucceed, onfail](const cloud::BoardResult& board) {
        const std::string reset =
            board.nextReset ? DateTimeExtensions::ToStringParsed(DateTime(std::chrono::milliseconds(*board.nextReset)))
                            : std::string("none");
        Logg::LogInfo(Tag, "RetrieveLeaderboardData succeed version=" + std::to_string(board.version) +
                               " NextReset=" + reset + " entries=" + std::to_string(board.entries.size()));
        auto cache = std::make_shared<RankingCache>();
        cache->currentEntries = ToEntries(board);
        // The reset time is optional. Without one the cache takes the present moment, so nextReset
        // always holds a date, while the log line above says "none".
        cache->nextReset = board.nextReset ? DateTime(std::chrono::milliseconds(*board.nextReset)) : WallClock::Now();
        cache->version = static_cast<int>(board.version);
        // This week's avatars are asked for now, before the second request is made, and do not
        // wait for last week's rows.
        for (const auto& e : cache->currentEntries) e->PreCacheAvatar();
        GetLeaderboardData(
            cache->version - 1, count,
            [cache, onsucceed](std::vector<std::shared_ptr<RankEntry>> last) {
              cache->lastEntries = std::move(last);
              for (const auto& e : cache->lastEntries) e->PreCacheAvatar();
              if (onsucceed) onsucceed(cache);
            },
            [onfail] {
              // GetLeaderboardData has already logged the service's own error; this line tells
              // that it was the second of the two requests.
              Logg::LogError(Tag, "RetrieveLeaderboardData LastLeaderboard failed error");
              if (onfail) onfail();
            });
      },
      [onfail](const cloud::ServiceError& e) {
        Logg::LogError(Tag, "RetrieveLeaderboardData failed error=" + e.Report());
        if (onfail) onfail();
      });
}

// Fetches the top rows of one given version and hands them over as a list the receiver owns. Prefs
// and the cache are not touched, and when signed out neither callback runs.
void BackendLeaderboard::GetLeaderboardData(int version, int count,
                                            std::function<void(std::vector<std::shared_ptr<RankEntry>>)> onsucceed,
                                            std::function<void()> onfailed) {
  if (!BackendManager::IsLoggedIn()) return;
  BackendManager::Client()->GetLeaderboard(
      LEADERBOARD_ID, 0, count, version,
      [onsucceed](const cloud::BoardResult& board) {
        Logg::LogInfo(Tag, "GetLeaderboardData version" + std::to_string(board.version) +
                               " entries=" + std::to_string(board.entries.size()));
        if (onsucceed) onsucceed(ToEntries(board));
      },
      [onfailed](const cloud::ServiceError& e) {
        Logg::LogError(Tag, "GetLeaderboardData failed error=" + e.Report());
        if (onfailed) onfailed();
      });
}

}  // namespace truco
